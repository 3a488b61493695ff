# How long the game waited for a CPU while a real-time test timed it: the
# run-queue delay Linux keeps for each thread (the second field of
# /proc/PID/schedstat, in nanoseconds), read for the main thread of each
# process given: the game's, where it steps and presents, and its display
# server's, which each present waits for. When any of them waited for more
# than CPU_WAIT_LIMIT percent of the window, the machine, not the game,
# decided the rate: the test says so in one line and is skipped (status 77,
# the tests' SKIP_RETURN_CODE), never passed or failed.
#
#   cpu_wait_start PID...   starts a window
#   cpu_wait_check WHAT     ends it: prints the figures, or the reason and
#                           exits 77 (WHAT names the window)
#
# Source this file. The share allowed is small: the game sleeps most of each
# frame and on a quiet machine hardly ever waits for a CPU, while a machine
# that kept it waiting 11% of the time already cost it 10% of its steps
# (bench/step-rate-under-load).
CPU_WAIT_LIMIT=2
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
    delay=$(run_delay "$pid") || { echo "cpu_wait.sh: no /proc/$pid/schedstat" >&2; return 1; }
    CPU_WAIT_PIDS+=("$pid")
    CPU_WAIT_DELAYS+=("$delay")
  done
  CPU_WAIT_FROM=$EPOCHREALTIME
}

cpu_wait_check() {
  local what=$1 now=$EPOCHREALTIME i delay worst=0 worstPid="" share
  for i in "${!CPU_WAIT_PIDS[@]}"; do
    delay=$(run_delay "${CPU_WAIT_PIDS[$i]}") || {
      echo "cpu_wait.sh: process ${CPU_WAIT_PIDS[$i]} ended during the window" >&2
      return 1
    }
    delay=$((delay - CPU_WAIT_DELAYS[i]))
    [ "$delay" -ge "$worst" ] && worst=$delay worstPid=${CPU_WAIT_PIDS[$i]}
  done
  share=$(awk -v d="$worst" -v a="$CPU_WAIT_FROM" -v b="$now" 'BEGIN { printf "%.2f", d / 1e7 / (b - a) }')
  local name
  name=$(cat "/proc/$worstPid/comm" 2>/dev/null) || name=process
  local figures="$what: $name (pid $worstPid) waited $(awk -v d="$worst" 'BEGIN { printf "%.1f", d / 1e6 }') ms for a CPU in $(awk -v a="$CPU_WAIT_FROM" -v b="$now" 'BEGIN { printf "%.2f", b - a }') s ($share%)"
  if awk -v s="$share" -v l="$CPU_WAIT_LIMIT" 'BEGIN { exit !(s > l) }'; then
    echo "skipped: the machine kept the game off the CPU: $figures, more than the $CPU_WAIT_LIMIT% a timed test allows"
    exit 77
  fi
  echo "$figures"
}
