#!/usr/bin/env bash
# What tests/support/cpu-wait.sh gives the step-rate reading of a window:
# the time the host took from the machine's CPUs, on average one CPU's
# share, read from a stand-in for /proc/stat; none where the kernel keeps no
# such time. The stand-in lists more CPUs than this process may use, as a
# run pinned with taskset sees: the share is over the machine's CPUs, not
# over those. (The threads' waits the reading counts are the present
# counter's, tried by timing_present_waits.)
set -u
source "$(dirname "$0")/../support/cpu-wait.sh"
scratch=$(mktemp -d)
sleep 60 &
sleeper=$!
trap 'kill "$sleeper" 2>/dev/null; rm -rf "$scratch"' EXIT
export CPU_WAIT_PROC_STAT=$scratch/stat
hz=$(getconf CLK_TCK)
cpus=$(($(nproc) + 3))
failed=0

# stat_file LINE: the stand-in, its "cpu" line followed by one line a CPU.
stat_file() {
  local n
  {
    echo "$1"
    for ((n = 0; n < cpus; n++)); do
      echo "cpu$n 10 0 5 900 0 0 0 0 0 0"
    done
    echo "intr 12345"
  } >"$CPU_WAIT_PROC_STAT"
}

# case_of NAME LINE_BEFORE LINE_AFTER WANT_MS: the "cpu" line of the stand-in
# at the window's start and at its end, and the stolen time the window must
# give, in its figure and in the figures' line.
case_of() {
  local name=$1 want_ms=$4 got_ms
  stat_file "$2"
  cpu_wait_start "$sleeper" || { echo "FAIL $name: cpu_wait_start failed"; failed=1; return; }
  stat_file "$3"
  cpu_wait_measure "$name" >/dev/null
  got_ms=$(awk -v d="$CPU_WAIT_STOLEN_NS" 'BEGIN { printf "%.0f", d / 1e6 }')
  if [ "$got_ms" = "$want_ms" ] && [[ $CPU_WAIT_FIGURES == *"the host took $want_ms.0 ms of each of the $cpus CPUs"* ]]; then
    echo "ok   $name: $got_ms ms"
  else
    echo "FAIL $name: $got_ms ms taken, $want_ms ms wanted ($CPU_WAIT_FIGURES)"
    failed=1
  fi
}

# 30 ticks a CPU taken in all, given in the kernel's ticks.
taken=$((30 * cpus))
case_of "time taken by the host" "cpu 100 0 50 9000 5 0 1 1000 0 0" \
  "cpu 100 0 50 9000 5 0 1 $((1000 + taken)) 0 0" $((30 * 1000 / hz))
case_of "none taken" "cpu 100 0 50 9000 5 0 1 1000 0 0" "cpu 200 0 60 9100 5 0 1 1000 0 0" 0
case_of "a kernel that keeps none" "cpu 100 0 50 9000 5 0 1" "cpu 200 0 60 9100 5 0 1" 0
exit "$failed"
