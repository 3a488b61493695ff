# The verdict on a step rate measured in real time, from the figures of
# present-stalls.awk and cpu-wait.sh. The machine can take steps away from
# the game, never add any:
#
#   step_verdict RATE MEASURED MISSING STALL_STEPS LOST_MS WAITED_MS
#
# prints
#   within       within 1% of RATE: a pass, whatever the machine did
#   fast         faster: a fail, always
#   explained    slower, and the stalls account for the steps missing (give
#                or take the one the window's two ends can split), while the
#                processes a frame waits for waited for a CPU at least the
#                time those steps take: a skip, with the figures
#   unexplained  slower, and they do not: a fail
#
# Source this file.
step_verdict() {
  awk -v rate="$1" -v r="$2" -v m="$3" -v c="$4" -v lost="$5" -v waited="$6" 'BEGIN {
    if (r > rate * 1.01) print "fast"
    else if (r >= rate * 0.99) print "within"
    else if (m <= c + 1 && waited >= lost) print "explained"
    else print "unexplained"
  }'
}
