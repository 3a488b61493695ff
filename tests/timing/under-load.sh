#!/usr/bin/env bash
# Do the timed tests tell the machine's fault from the game's? Runs a
# command that runs them (ctest, or tests/wine/run-tests.sh, verbose: -V)
# with three busy loops on every core. The real game's tests must pass or
# skip with the figures that explain the skip, and each planted copy must be
# caught (its test passes) or skip with the figures that show what slowed
# it. A failure fails this too (under load the real game's rate is still
# never faster, and a planted copy's fault still shows or is explained), and
# so does a skip without its figures.
#
#   tests/timing/under-load.sh COMMAND...
#   e.g. tests/timing/under-load.sh ctest --test-dir build -V -L timing
#        tests/timing/under-load.sh ctest --test-dir build-web/game -V -L timing -FS web_modules
#
# (-FS leaves out the npm install that the page's tests need once.)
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
[ -n "$results" ] || { rm -f "$output"; fail "the command ran no test"; }
total=$(wc -l <<<"$results")
skipped=$(grep -c '\*\*\*Skipped' <<<"$results")
bad=$(grep -Ev ' Passed |\*\*\*Skipped' <<<"$results")
# Each skip names its figures in a "skipped: ..." line of its own output.
bare=""
while read -r line; do
  [[ $line =~ Test\ +\#([0-9]+):\ ([^ ]+) ]] || continue
  grep -Eq "^${BASH_REMATCH[1]}: skipped: " "$output" || bare+="${BASH_REMATCH[2]}"$'\n'
done < <(grep '\*\*\*Skipped' <<<"$results")
rm -f "$output"
echo "under-load: of $total timed tests with three busy loops per core, $((total - skipped)) passed (a planted copy's pass is its fault caught) and $skipped skipped"
[ -z "$bad" ] || problem "under load these failed:"$'\n'"$bad"
[ -z "$bare" ] || problem "these skipped without their figures (run the command verbose, -V):"$'\n'"$bare"
end_checks
