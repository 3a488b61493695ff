# What a busy machine cost the game, read from its own present times: lines
# "N T [B]" (the presents so far, the game's clock at the Nth in
# nanoseconds as the present returned, and, where given, as it was called),
# from present FIRST to present LAST; RATE is the steps a second the game
# keeps.
#
#   awk -v rate=R -v first=F -v last=L -f present-stalls.awk TIMES
#
# prints one line:
#   steps seconds measured missing stalls longest_ms stall_steps early late mid
#   held_ms held_longest_ms
# the intervals counted, their time on the game's clock, the steps a second,
# the steps short of RATE (negative when over), the stalls (gaps between two
# presents of one and a half periods or more: a game on schedule, even one
# a few percent slow, never leaves one; the machine, by holding the game or
# what it presents to, does), the longest gap, and the steps the stalls cost
# once the passes the pacer made up after each are counted back; then how
# many gaps were under half a period (made-up passes), over one and a half
# (the stalls) and in between; and how long the presents held the game in
# all and at most (the display's own pace; 0 where the calls are not given).
#
# A stall and the gaps after it clearly shorter than a period (the passes
# the pacer held up, run at once, and on a busy machine run late), or stalls
# again, make a late stretch, up to the first gap of about a period (a
# pacer a few percent fast leaves those): each short gap hands back part of
# a step. A stretch costs its gaps'
# length in periods, less one step a gap; a stall the catch-up made up costs
# nothing, one past its reach what the restarted schedule dropped.
BEGIN { period = 1e9 / rate }
$1 ~ /^[0-9]+$/ && $2 ~ /^[0-9]+$/ && $1 >= first && $1 <= last && !($1 in at) {
  at[$1] = $2
  if ($3 ~ /^[0-9]+$/) called[$1] = $3
}
END {
  steps = 0; ns = 0; stalls = 0; longest = 0; cost = 0; stretch = 0; inStretch = 0
  early = 0; late = 0; mid = 0
  for (n = first + 1; n <= last; n++) {
    if (!(n in at) || !((n - 1) in at)) continue
    gap = at[n] - at[n - 1]
    steps++
    if (n in called) {
      held += at[n] - called[n]
      if (at[n] - called[n] > heldLongest) heldLongest = at[n] - called[n]
    }
    ns += gap
    if (gap > longest) longest = gap
    if (gap < period / 2) early++
    else if (gap >= 1.5 * period) late++
    else mid++
    if (gap >= 1.5 * period) {
      stalls++
      if (!inStretch) stretch = 0
      inStretch = 1
      stretch += gap / period - 1
    } else if (inStretch && gap < 0.9 * period) {
      stretch += gap / period - 1
    } else if (inStretch) {
      # Back on the schedule: the first gap of about a period ends it.
      if (stretch > 0) cost += stretch
      inStretch = 0
    }
  }
  if (inStretch && stretch > 0) cost += stretch
  if (ns <= 0) { print "0 0 0 0 0 0 0 0 0 0 0 0"; exit }
  measured = steps * 1e9 / ns
  printf "%d %.3f %.2f %.2f %d %.1f %.2f %d %d %d %.1f %.1f\n", steps, ns / 1e9, measured,
    rate * ns / 1e9 - steps, stalls, longest / 1e6, cost, early, late, mid, held / 1e6,
    heldLongest / 1e6
}
