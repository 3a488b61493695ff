#!/usr/bin/env bash
# Do the timed tests tell the machine's fault from the game's? Runs a
# command that runs them (ctest, or tests/wine/run-tests.sh) with three busy
# loops on every core: each timed test must be skipped with its reason;
# none may pass (that would be a rate passed while the machine, not the
# game, set it) or fail.
#
#   tests/timing/under-load.sh COMMAND...
#   e.g. tests/timing/under-load.sh ctest --test-dir build -L timing
#        tests/timing/under-load.sh ctest --test-dir build-web/game -L timing -E planted -FS web_modules
#
# (The planted-fault tests of the page fail its exact checks whatever the
# load, so they pass there: leave them out. -FS leaves out the npm install
# that the page's tests need once.)
#
# LOOPS_PER_CORE sets the loops (default 3). The loops are this script's
# own and end with it.
set -u
source "$(dirname "$0")/../support/fail.sh"
[ $# -gt 0 ] || { echo "usage: tests/timing/under-load.sh COMMAND..." >&2; exit 2; }
loops=$((${LOOPS_PER_CORE:-3} * $(nproc)))
pids=()
stop() {
  local pid
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null
  done
  wait 2>/dev/null
}
trap stop EXIT
for _ in $(seq "$loops"); do
  (while :; do :; done) &
  pids+=($!)
done
echo "under-load: $loops busy loops on $(nproc) cores; $(uptime)"
sleep 2
output=$(mktemp)
"$@" 2>&1 | tee "$output"
stop
pids=()
results=$(grep -E '^ *[0-9]+/[0-9]+ Test +#[0-9]+: ' "$output")
rm -f "$output"
[ -n "$results" ] || fail "the command ran no test"
total=$(wc -l <<<"$results")
skipped=$(grep -c '\*\*\*Skipped' <<<"$results")
echo "under-load: $skipped of $total timed tests skipped with three busy loops per core"
[ "$skipped" -eq "$total" ] ||
  fail "under load these were not skipped:"$'\n'"$(grep -v '\*\*\*Skipped' <<<"$results")"
