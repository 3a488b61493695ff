# How long processes waited for a CPU over a window of a real-time test:
# the run-queue delay Linux keeps for each thread (the second field of
# /proc/PID/task/TID/schedstat, in nanoseconds), read for each process
# given, the game's first, then those it shows its frames through (its
# display server and compositor, under Wine the Wine server and the other
# Wine processes of its prefix, wine_processes); of each the main thread
# and the most delayed of its other threads; and the time the host of a
# virtual machine took from the CPUs.
#
#   cpu_wait_start GAME_PID [OTHER_PID...]   starts a window
#   cpu_wait_measure WHAT   ends it: leaves the figures in CPU_WAIT_FIGURES
#                           (the process furthest past its share, and the
#                           time the host took), one line per process in
#                           CPU_WAIT_EACH, and the host's time in
#                           CPU_WAIT_STOLEN_NS; returns 0 when a process
#                           waited over its share, 1 when none did, 2 when
#                           it cannot tell
#   cpu_wait_check WHAT     ends it: prints the figures, or the reason and
#                           exits 77 (for reports that skip on a share)
#
# Source this file. The shares decide where a test's own screenshots may
# have held the game (present-rate.sh's walk back) and what a report says;
# a step-rate verdict never rests on them. A process's waits over a whole
# window explain too much: a display server wakes for every request of
# every client, and each wake-up on a virtual machine's idle CPU counts as
# a wait (Xvfb waited 2 to 5% of the time here with the machine otherwise
# idle), while it held the game only inside the game's presents. The
# step-rate reading therefore takes the frame path's waits from the present
# counter (tests/support/PresentCounterPreload.cpp: the game's main thread,
# and the servers' threads inside its presents) and only the host's time
# from here.
#
# The shares are the main threads', for a figure that alone says the
# machine decided: the game sleeps most of each frame and on a quiet machine
# hardly ever waits for a CPU, while a machine that kept it waiting 11% of
# the time already cost it 10% of its steps (bench/step-rate-under-load).
# The display servers are allowed more, for their wake-ups.
#
# On a virtual machine the host may also take a CPU away from it (the steal
# time of /proc/stat): a thread on that CPU then waits without being on a run
# queue, so no schedstat shows it. That time, over all CPUs and divided by
# their number (what one CPU lost, on average), is CPU_WAIT_STOLEN_NS.
CPU_WAIT_LIMIT=2
CPU_WAIT_SERVER_LIMIT=10
CPU_WAIT_PIDS=()
CPU_WAIT_DELAYS=()
declare -A CPU_WAIT_THREADS=()
CPU_WAIT_FROM=""
CPU_WAIT_STEAL_FROM=0

# stolen_ticks: the time the hypervisor took from this machine's CPUs so far,
# all of them together, in clock ticks (0 where the kernel keeps none).
# CPU_WAIT_PROC_STAT names another file to read, for a test.
stolen_ticks() {
  awk '$1 == "cpu" { print ($9 == "" ? 0 : $9); exit }' "${CPU_WAIT_PROC_STAT:-/proc/stat}" 2>/dev/null || echo 0
}

# machine_cpus: the CPUs that sum is over, one "cpuN" line each. Not nproc,
# which counts only the CPUs this process may run on (fewer under taskset).
machine_cpus() {
  awk '$1 ~ /^cpu[0-9]+$/ { n++ } END { print (n > 0 ? n : 1) }' "${CPU_WAIT_PROC_STAT:-/proc/stat}" 2>/dev/null || echo 1
}

# thread_delays PID: "TID DELAY" for each thread of the process, its
# run-queue delay so far in nanoseconds.
thread_delays() {
  local file tid run delay slices
  [ -d "/proc/$1/task" ] || return 1
  for file in /proc/"$1"/task/*/schedstat; do
    tid=${file%/schedstat}
    tid=${tid##*/}
    read -r run delay slices <"$file" 2>/dev/null && echo "$tid $delay"
  done
  return 0
}

# run_delay PID: the main thread's run-queue delay so far.
run_delay() {
  local run delay slices
  { read -r run delay slices <"/proc/$1/schedstat"; } 2>/dev/null || return 1
  echo "$delay"
}

# wine_processes PREFIX: the Linux processes of this user that run in the
# Wine prefix PREFIX (the Wine server, its desktop, its services and the
# game), by the WINEPREFIX each was started with.
wine_processes() {
  local file
  # Another user's environment cannot be read: grep leaves it out.
  grep -lzxF "WINEPREFIX=$1" /proc/[0-9]*/environ 2>/dev/null |
    while read -r file; do
      file=${file#/proc/}
      echo "${file%/environ}"
    done
  return 0
}

cpu_wait_start() {
  local pid delay tid
  CPU_WAIT_PIDS=()
  CPU_WAIT_DELAYS=()
  CPU_WAIT_THREADS=()
  for pid in "$@"; do
    # The game must be there; a helper process that has ended is left out.
    if ! delay=$(run_delay "$pid" 2>/dev/null); then
      [ ${#CPU_WAIT_PIDS[@]} -gt 0 ] && continue
      echo "cpu-wait.sh: no /proc/$pid/schedstat" >&2
      return 1
    fi
    CPU_WAIT_PIDS+=("$pid")
    CPU_WAIT_DELAYS+=("$delay")
    while read -r tid delay; do
      CPU_WAIT_THREADS[$pid/$tid]=$delay
    done < <(thread_delays "$pid")
  done
  CPU_WAIT_STEAL_FROM=$(stolen_ticks)
  CPU_WAIT_FROM=$EPOCHREALTIME
}

# cpu_wait_measure WHAT: see above.
cpu_wait_measure() {
  local what=$1 now=$EPOCHREALTIME i pid tid d delay helper limit share over=1 worstShare=-1 worstPid="" worstDelay=0 worstLimit=0
  local seconds name
  seconds=$(awk -v a="$CPU_WAIT_FROM" -v b="$now" 'BEGIN { printf "%.2f", b - a }')
  CPU_WAIT_EACH=""
  for i in "${!CPU_WAIT_PIDS[@]}"; do
    pid=${CPU_WAIT_PIDS[$i]}
    delay=$(run_delay "$pid") || {
      # Only the game must last the window; a helper process may come and go.
      if [ "$i" -eq 0 ]; then
        echo "cpu-wait.sh: process ${CPU_WAIT_PIDS[$i]} ended during the window" >&2
        return 2
      fi
      continue
    }
    delay=$((delay - CPU_WAIT_DELAYS[i]))
    # The helper thread that waited longest (a thread started meanwhile
    # counts from 0), for the log.
    helper=0
    while read -r tid d; do
      [ "$tid" != "$pid" ] || continue
      d=$((d - ${CPU_WAIT_THREADS[$pid/$tid]:-0}))
      [ "$d" -le "$helper" ] || helper=$d
    done < <(thread_delays "$pid")
    limit=$CPU_WAIT_LIMIT
    [ "$i" -eq 0 ] || limit=$CPU_WAIT_SERVER_LIMIT
    share=$(awk -v d="$delay" -v a="$CPU_WAIT_FROM" -v b="$now" 'BEGIN { printf "%.2f", d / 1e7 / (b - a) }')
    name=$(cat "/proc/${CPU_WAIT_PIDS[$i]}/comm" 2>/dev/null) || name=process
    CPU_WAIT_EACH+="$name (pid ${CPU_WAIT_PIDS[$i]}) main thread $(awk -v d="$delay" 'BEGIN { printf "%.1f", d / 1e6 }') ms ($share%), its most delayed other thread $(awk -v d="$helper" 'BEGIN { printf "%.1f", d / 1e6 }') ms"$'\n'
    # The process furthest past (or nearest to) its limit is the one named.
    if awk -v s="$share" -v l="$limit" -v w="$worstShare" -v wl="$worstLimit" \
      'BEGIN { exit !(w < 0 || s / (l > 0 ? l : 1) > w / (wl > 0 ? wl : 1)) }'; then
      worstShare=$share worstPid=${CPU_WAIT_PIDS[$i]} worstDelay=$delay worstLimit=$limit
    fi
    awk -v s="$share" -v l="$limit" 'BEGIN { exit !(s > l) }' && over=0
  done
  name=$(cat "/proc/$worstPid/comm" 2>/dev/null) || name=process
  local cpus
  cpus=$(machine_cpus)
  CPU_WAIT_STOLEN_NS=$(awk -v a="$CPU_WAIT_STEAL_FROM" -v b="$(stolen_ticks)" -v hz="$(getconf CLK_TCK)" -v n="$cpus" \
    'BEGIN { printf "%.0f", (b > a ? b - a : 0) * 1e9 / hz / n }')
  CPU_WAIT_FIGURES="$what: $name (pid $worstPid) waited $(awk -v d="$worstDelay" 'BEGIN { printf "%.1f", d / 1e6 }') ms for a CPU in $seconds s ($worstShare%, $worstLimit% allowed); the host took $(awk -v d="$CPU_WAIT_STOLEN_NS" 'BEGIN { printf "%.1f", d / 1e6 }') ms of each of the $cpus CPUs, on average"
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
