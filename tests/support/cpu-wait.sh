# How long the game waited for a CPU while a real-time test timed it: the
# run-queue delay Linux keeps for each thread (the second field of
# /proc/PID/schedstat, in nanoseconds), read for the main thread of each
# process given: first the game's, where it steps and presents, then its
# display server's and compositor's, which each present waits for. When the
# game waited for more than CPU_WAIT_LIMIT percent of the window, or one of
# the others for more than CPU_WAIT_SERVER_LIMIT, the machine, not the game,
# decided the rate: the test says so in one line and is skipped (status 77,
# the tests' SKIP_RETURN_CODE), never passed or failed.
#
#   cpu_wait_start GAME_PID [SERVER_PID...]   starts a window
#   cpu_wait_check WHAT     ends it: prints the figures, or the reason and
#                           exits 77 (WHAT names the window)
#
# Source this file. The game's share allowed is small: it sleeps most of
# each frame and on a quiet machine hardly ever waits for a CPU, while a
# machine that kept it waiting 11% of the time already cost it 10% of its
# steps (bench/step-rate-under-load). A display server wakes for every
# request, and each wake-up on a virtual machine's idle CPU counts as a wait:
# Xvfb waited 2 to 5% of the time here with the machine otherwise idle and
# the game at its 60 steps, so the servers are allowed more; a machine that
# starves them is still told (tens of percent under busy loops).
CPU_WAIT_LIMIT=2
CPU_WAIT_SERVER_LIMIT=10
CPU_WAIT_PIDS=()
CPU_WAIT_DELAYS=()
CPU_WAIT_FROM=""

# run_delay PID: the main thread's run-queue delay so far, in nanoseconds.
run_delay() {
  local run delay slices
  read -r run delay slices <"/proc/$1/schedstat" 2>/dev/null || return 1
  echo "$delay"
}

cpu_wait_start() {
  local pid delay
  CPU_WAIT_PIDS=()
  CPU_WAIT_DELAYS=()
  for pid in "$@"; do
    delay=$(run_delay "$pid") || { echo "cpu-wait.sh: no /proc/$pid/schedstat" >&2; return 1; }
    CPU_WAIT_PIDS+=("$pid")
    CPU_WAIT_DELAYS+=("$delay")
  done
  CPU_WAIT_FROM=$EPOCHREALTIME
}

# cpu_wait_measure WHAT: ends the window; leaves its figures in
# CPU_WAIT_FIGURES, and returns 0 when the machine kept the game waiting
# for more than the share allowed, 1 when not, 2 when it cannot tell.
cpu_wait_measure() {
  local what=$1 now=$EPOCHREALTIME i delay limit share over=1 worstShare=-1 worstPid="" worstDelay=0 worstLimit=0
  for i in "${!CPU_WAIT_PIDS[@]}"; do
    delay=$(run_delay "${CPU_WAIT_PIDS[$i]}") || {
      echo "cpu-wait.sh: process ${CPU_WAIT_PIDS[$i]} ended during the window" >&2
      return 2
    }
    delay=$((delay - CPU_WAIT_DELAYS[i]))
    limit=$CPU_WAIT_LIMIT
    [ "$i" -eq 0 ] || limit=$CPU_WAIT_SERVER_LIMIT
    share=$(awk -v d="$delay" -v a="$CPU_WAIT_FROM" -v b="$now" 'BEGIN { printf "%.2f", d / 1e7 / (b - a) }')
    # The process furthest past (or nearest to) its limit is the one named.
    if awk -v s="$share" -v l="$limit" -v w="$worstShare" -v wl="$worstLimit" \
      'BEGIN { exit !(w < 0 || s / (l > 0 ? l : 1) > w / (wl > 0 ? wl : 1)) }'; then
      worstShare=$share worstPid=${CPU_WAIT_PIDS[$i]} worstDelay=$delay worstLimit=$limit
    fi
    awk -v s="$share" -v l="$limit" 'BEGIN { exit !(s > l) }' && over=0
  done
  local name
  name=$(cat "/proc/$worstPid/comm" 2>/dev/null) || name=process
  CPU_WAIT_FIGURES="$what: $name (pid $worstPid) waited $(awk -v d="$worstDelay" 'BEGIN { printf "%.1f", d / 1e6 }') ms for a CPU in $(awk -v a="$CPU_WAIT_FROM" -v b="$now" 'BEGIN { printf "%.2f", b - a }') s ($worstShare%, $worstLimit% allowed)"
  return "$over"
}

# cpu_wait_skip: says why the test is skipped, with the figures, and ends
# it with status 77.
cpu_wait_skip() {
  echo "skipped: the machine kept the game off the CPU: $CPU_WAIT_FIGURES"
  exit 77
}

# cpu_wait_check WHAT: ends the window; skips the test when the machine kept
# the game waiting too long, else prints the figures.
cpu_wait_check() {
  local status=0
  cpu_wait_measure "$1" || status=$?
  case $status in
    0) cpu_wait_skip ;;
    2) return 1 ;;
  esac
  echo "$CPU_WAIT_FIGURES"
}
