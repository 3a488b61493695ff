#!/usr/bin/env bash
# The one retry the cross-built unit tests allow, without Wine: a stand-in
# for Wine answers as a test program would. Only a GoogleTest case whose
# program ended with no output at all and a failing status is started once
# more, at most once a case, and the retry is printed and counted; a case
# that failed with output, a program that is no GoogleTest case, and a
# second silent end all stand.
#
# wine-test-test.sh SCRATCH
set -euo pipefail
source "$(dirname "$0")/../support/fail.sh"
here="$(cd "$(dirname "$0")" && pwd)"
launcher=$here/../support/wine-test
scratch=$1
rm -rf "$scratch"
mkdir -p "$scratch"

# The stand-in: each start takes the next answer of a list: "pass" (gtest's
# lines, status 0), "fail" (gtest's lines and a failure, status 1), "silent"
# (no output, status 53, as Wine ends a program it could not start).
cat >"$scratch/fake-wine" <<'FAKE'
#!/bin/sh
echo "$*" >>"$SCRATCH/started"
answer=$(head -n 1 "$SCRATCH/answers")
sed -i 1d "$SCRATCH/answers"
case $answer in
  pass) echo "Note: Google Test filter = x"; echo "[  PASSED  ] 1 test."; exit 0 ;;
  fail) echo "Note: Google Test filter = x"; echo "x.cpp:1: Failure" >&2; exit 1 ;;
  silent) exit 53 ;;
esac
FAKE
chmod +x "$scratch/fake-wine"
export SCRATCH="$scratch" KESTRIVAL_WINE_RUN="$scratch/fake-wine" KESTRIVAL_WINE_RETRIES="$scratch/retries"
: >"$KESTRIVAL_WINE_RETRIES"

# name, the program's arguments (commas for spaces), the answers, then what
# must come of it: status, programs started, retries printed.
while read -r name args answers want_status want_started want_retries; do
  printf '%s\n' ${answers//,/ } >"$scratch/answers"
  : >"$scratch/started"
  status=0
  out=$("$launcher" /x/unit_tests.exe ${args//,/ } 2>&1) || status=$?
  started=$(grep -c . "$scratch/started" || true)
  [ "$status" -eq "$want_status" ] || fail "$name: status $status, expected $want_status ($out)"
  [ "$started" -eq "$want_started" ] || fail "$name: $started programs started, expected $want_started"
  printed=$(grep -c "^RETRIED .*: Wine did not start unit_tests.exe (status 53 after [0-9]* ms, no output)$" <<<"$out" || true)
  [ "$printed" -eq "$want_retries" ] || fail "$name: $printed retries printed, expected $want_retries ($out)"
  if [ "$status" -ne 0 ]; then
    grep -q "^wine-test: unit_tests.exe ended with status $status after [0-9]* ms$" <<<"$out" ||
      fail "$name: the failing status is not named ($out)"
  fi
  echo "$name: status $status, $started programs started, $printed retries"
done <<'CASES'
passes --gtest_filter=A.passes pass 0 1 0
fails-itself --gtest_filter=A.fails fail 1 1 0
silent-once --gtest_filter=A.silent silent,pass 0 2 1
silent-then-fails --gtest_filter=A.then silent,fail 1 2 1
silent-twice --gtest_filter=A.twice silent,silent 53 2 1
no-gtest-case --gtest_list_tests silent 53 1 0
same-case-again --gtest_filter=A.silent silent,pass 53 1 0
CASES
[ "$(grep -c '^RETRIED ' "$KESTRIVAL_WINE_RETRIES")" -eq 3 ] || fail "the retries file does not hold the three retries"
echo "only a case Wine ended with no output is retried, once a case, printed"
