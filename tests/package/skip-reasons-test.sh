#!/usr/bin/env bash
# How scripts/test tells why each test of a stage skipped
# (scripts/lib/skips.sh), on a made-up CTest log and stage log: a GoogleTest
# case's reason (the line after its "Skipped"), a script's own "skipped: ..."
# line, the same line in a verbose run's output, and skips with no reason.
set -euo pipefail
. "$(dirname "$0")/../support/fail.sh"
. "$(dirname "$0")/../../scripts/lib/skips.sh"
scratch=$1
rm -rf "$scratch"
mkdir -p "$scratch/build/Testing/Temporary"

# What CTest keeps of a run that was not verbose: every test's output.
cat >"$scratch/build/Testing/Temporary/LastTest.log" <<'LOG'
1/4 Testing: Cases.Root
1/4 Test: Cases.Root
Output:
----------------------------------------------------------
[ RUN      ] Cases.Root
./tests/robust/BadAssetsTest.cpp:262: Skipped
run as root, who may read a file without read permission
[  SKIPPED ] Cases.Root (0 ms)
<end of output>
2/4 Testing: script_without_tool
2/4 Test: script_without_tool
Output:
----------------------------------------------------------
looking for the tool
skipped: lintian is missing
skipped: and a later line
<end of output>
3/4 Testing: passes
3/4 Test: passes
Output:
----------------------------------------------------------
all well
<end of output>
4/4 Testing: says_nothing
4/4 Test: says_nothing
Output:
----------------------------------------------------------
<end of output>
5/5 Testing: Cases.NoMessage
5/5 Test: Cases.NoMessage
Output:
----------------------------------------------------------
[ RUN      ] Cases.NoMessage
./tests/x.cpp:1: Skipped

[  SKIPPED ] Cases.NoMessage (0 ms)
<end of output>
LOG
why=$(skip_reasons "$scratch/build")
want="why Cases.Root skipped: run as root, who may read a file without read permission
why script_without_tool skipped: lintian is missing"
[ "$why" = "$want" ] || fail "the reasons read from CTest's log are:"$'\n'"$why"$'\n'"not:"$'\n'"$want"

# A stage's log: the run's own lines, those reasons, and a verbose test's
# output, whose lines CTest starts with the test's number.
{
  echo "1/6 Test #3: Cases.Root ..........................***Skipped   0.00 sec"
  echo "2/6 Test #9: script_without_tool .................***Skipped   0.01 sec"
  echo "3/6 Test #4: passes ..............................   Passed    0.01 sec"
  echo "12: the machine was busy"
  echo "12: skipped: the machine held the game up: 58.10 steps a second"
  echo "12: skipped: a second line of it"
  echo "4/6 Test #12: verbose_rate .......................***Skipped   3.20 sec"
  echo "5/6 Test #13: says_nothing .......................***Skipped   0.00 sec"
  echo "6/6 Test #14: Cases.NoMessage ....................***Skipped   0.00 sec"
  echo "$why"
} >"$scratch/stage.log"
got=$(skipped_tests "$scratch/stage.log")
want=$(printf '%s\t%s\n' \
  Cases.Root "run as root, who may read a file without read permission" \
  script_without_tool "lintian is missing" \
  verbose_rate "the machine held the game up: 58.10 steps a second" \
  says_nothing "skipped, with no reason in the log" \
  Cases.NoMessage "skipped, with no reason in the log")
[ "$got" = "$want" ] || fail "the stage's skips read are:"$'\n'"$got"$'\n'"not:"$'\n'"$want"
[ -z "$(skipped_tests "$scratch/none.log")" ] || fail "a stage with no log lists skips"
echo "each skipped test is listed once, in order, with its own reason"
