#!/usr/bin/env bash
# A test of a real-time test: runs it on a game with a planted fault, where
# it must fail, and with the line that names the fault. Passes when it did:
# the first line that matches ends the test there, with the windows it had
# still to time (its whole process group: browsers, Xvfb, Wine, each first
# asked with SIGTERM so that its traps clean up, SIGKILL after
# KESTRIVAL_EXPECT_FAIL_GRACE seconds, default 10); fails when the test
# ended without that line. When the test passed the
# fault, that fails too, unless the run shows what slowed the copy into the
# bounds: the step-rate reading's line "slowed into the bounds: ..."
# (tests/support/StepRate.cpp: with the steps its stalls cost given back the
# copy runs faster than the bounds, while the frame path's waits in its
# stalls cover the time those steps take). Then it is skipped
# (status 77) with those figures. A skip of the test
# itself (the machine explains the steps a slow copy missed) stays a skip.
#
#   expect-fail.sh PATTERN -- COMMAND...   (PATTERN: an extended regular
#                                           expression the failing line holds)
#
# PATTERN names the evidence of the fault (a rate outside the bounds, wrong
# steps, mismatches above zero), not a check's name alone. A missing or
# empty PATTERN, one that an empty line matches, or one grep cannot read, is
# refused before COMMAND runs: any failure would count as the fault caught.
# The "--" tells a missing PATTERN from COMMAND's first word (CMake drops an
# empty argument from a test's command).
set -u
source "$(dirname "$0")/fail.sh"
[ $# -ge 1 ] && [ "$1" != "--" ] || fail "expect-fail.sh: no pattern before the command (expect-fail.sh PATTERN -- COMMAND...)"
pattern=$1
[ $# -ge 3 ] && [ "$2" = "--" ] || fail "expect-fail.sh: no \"--\" and command after the pattern /$pattern/"
[ -n "$pattern" ] || fail "expect-fail.sh: the pattern is empty, which any failure would match"
grep -Eq -- "$pattern" <<<"" 2>/dev/null
case $? in
  0) fail "expect-fail.sh: the pattern /$pattern/ matches an empty line, so any failure would match it" ;;
  2) fail "expect-fail.sh: /$pattern/ is not an extended regular expression" ;;
esac
shift 2
grace=${KESTRIVAL_EXPECT_FAIL_GRACE:-10}
output=$(mktemp)
pid="" killer=""
# Nothing of the test outlives this script, however it ends.
end_group() {
  [ -z "$killer" ] || kill "$killer" 2>/dev/null
  [ -z "$pid" ] || kill -KILL -- "-$pid" 2>/dev/null
  rm -f "$output"
}
trap end_group EXIT
trap 'exit 143' TERM INT HUP
# A process group of its own (job control on while it starts), so that the
# test and all it started can be ended at once.
set -m
"$@" >"$output" 2>&1 &
pid=$!
set +m
caught=""
# Its lines as they come; tail ends once the test has and its last lines
# are read.
while IFS= read -r line || [ -n "$line" ]; do
  printf '%s\n' "$line"
  if [ -z "$caught" ] && grep -Eq -- "$pattern" <<<"$line"; then
    caught=$line
    echo "expect-fail.sh: the fault has shown; the test is ended here, and what it prints from now on is its ending"
    kill -TERM -- "-$pid" 2>/dev/null
    # SIGKILL for what is left after the grace, unless the test ends first
    # (then end_group ends this, and the sleep with it).
    (
      trap 'kill "$sleeper" 2>/dev/null; exit 0' TERM
      sleep "$grace" &
      sleeper=$!
      wait "$sleeper" && kill -KILL -- "-$pid" 2>/dev/null
    ) &
    killer=$!
  fi
done < <(tail -n +1 -s 0.2 -f --pid="$pid" "$output")
# (Its notice of a test ended by a signal is not the test's output.)
wait "$pid" 2>/dev/null
status=$?
if [ -n "$caught" ]; then
  echo "the planted fault was caught: $caught"
  exit 0
fi
case $status in
  77) exit 77 ;;
  0)
    # The step-rate reading's own line (tests/support/StepRate.cpp).
    slowed=$(grep -m 1 '^slowed into the bounds: ' "$output")
    if [ -n "$slowed" ]; then
      echo "skipped: the machine slowed the planted copy into the bounds: ${slowed#slowed into the bounds: }"
      exit 77
    fi
    echo "FAIL: the test passed the planted fault, and nothing in its figures slowed the copy$(grep -m 1 '^step-rate figures: ' "$output" | sed 's/^/ (/; s/$/)/')"
    exit 1
    ;;
esac
echo "FAIL: the test failed (status $status), but not with a line matching /$pattern/"
exit 1
