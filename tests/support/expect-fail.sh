#!/usr/bin/env bash
# A test of a real-time test: runs it on a game with a planted fault, where
# it must fail, and with the line that names the fault. Passes when it did;
# fails when the test passed the fault, or failed for another reason; a skip
# (status 77, the machine kept the game off the CPU) stays a skip.
#
#   expect-fail.sh PATTERN COMMAND...   (PATTERN: an extended regular
#                                        expression the failing line holds)
set -u
pattern=$1
shift
output=$(mktemp)
trap 'rm -f "$output"' EXIT
"$@" >"$output" 2>&1
status=$?
cat "$output"
case $status in
  77) exit 77 ;;
  0)
    echo "FAIL: the test passed the planted fault"
    exit 1
    ;;
esac
if ! grep -Eq "$pattern" "$output"; then
  echo "FAIL: the test failed (status $status), but not with a line matching /$pattern/"
  exit 1
fi
echo "the planted fault was caught: $(grep -E "$pattern" "$output" | head -n 1)"
