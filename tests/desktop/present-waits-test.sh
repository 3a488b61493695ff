#!/usr/bin/env bash
# What the present counter (tests/support/PresentCounterPreload.cpp) counts
# of a server's waits for a CPU: only those inside the game's presents. A
# stand-in server shares one CPU with a busy loop, so it waits for that CPU
# about half of the time, all the time; a stand-in game presents 20 times,
# each present 20 ms asleep and 80 ms between them. The server's column
# must hold about the part of its waits that fell inside the presents (a
# fifth): more than a twentieth and less than half of all it waited, and no
# more than the presents took. A counter that counted all its waits, or
# none, fails.
#
#   present-waits-test.sh COUNTER PROBE SCRATCH
set -u
source "$(dirname "$0")/../support/fail.sh"
counter=$1
probe=$2
scratch=$3
rm -rf "$scratch"
mkdir -p "$scratch"
# One CPU this test may use, for the server and the loop.
cpu=$(awk '/^Cpus_allowed_list:/ { split($2, a, /[-,]/); print a[1] }' /proc/self/status)
command -v taskset >/dev/null || { echo "skipped: taskset is missing"; exit 77; }
taskset -c "$cpu" bash -c 'while :; do :; done' &
server=$!
taskset -c "$cpu" bash -c 'while :; do :; done' &
loop=$!
trap 'kill "$server" "$loop" 2>/dev/null' EXIT
sleep 0.2
delay() { awk '{ print $2 }' "/proc/$server/schedstat"; }
from=$(delay)
KESTRIVAL_FAKE_PRESENT_MS=20 KESTRIVAL_PRESENT_TIMES=$scratch/times KESTRIVAL_WAIT_PIDS=$server \
  LD_PRELOAD=$counter "$probe" 20 80 || fail "the stand-in game failed"
to=$(delay)
head -n 1 "$scratch/times" | grep -Eq "^waits main other-threads\([0-9]+\) bash\($server\)$" ||
  fail "the times log names no server's column: $(head -n 1 "$scratch/times")"
# "N T B MAIN OTHER SERVER": the last present's line, and what the presents took.
read -r n _ _ _ _ column < <(tail -n 1 "$scratch/times")
presents_ns=$(awk 'NR > 1 { s += $2 - $3 } END { printf "%.0f", s }' "$scratch/times")
[ "$n" = 20 ] || fail "the log holds $n presents, not 20"
whole=$((to - from))
echo "the server waited $((whole / 1000000)) ms for a CPU in all, $((column / 1000000)) ms inside the presents, which took $((presents_ns / 1000000)) ms"
[ "$whole" -gt 200000000 ] || fail "the server waited only $((whole / 1000000)) ms in all: the CPU was not shared as planned"
[ "$column" -le "$presents_ns" ] || fail "the server's waits counted ($column ns) exceed what the presents took ($presents_ns ns)"
[ $((column * 20)) -gt "$whole" ] || fail "the server's waits inside the presents were not counted ($column of $whole ns)"
[ $((column * 2)) -lt "$whole" ] || fail "the server's waits outside the presents were counted too ($column of $whole ns)"
echo "counted only inside the presents"
