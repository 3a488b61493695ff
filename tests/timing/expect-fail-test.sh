#!/usr/bin/env bash
# What tests/support/expect-fail.sh makes of a planted test's run: the
# fault caught only on a failure whose output holds the pattern's line, and
# no pattern at all, an empty one or one any line matches refused before the
# command runs. The commands are small stand-ins for a timed test.
set -u
expect_fail=$(dirname "$0")/../support/expect-fail.sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
ran=$scratch/ran
failed=0

# A stand-in for a timed test: notes that it ran, prints its lines, ends
# with the status given.
cat >"$scratch/stand-in" <<'STANDIN'
touch "$RAN"
status=$1
shift
printf '%s\n' "$@"
exit "$status"
STANDIN
export RAN=$ran

# A stand-in for a timed test with windows still to time after its fault
# showed: prints its lines, then leaves a child of its own and waits a
# minute, its pid and the child's in PIDS. With IGNORE_TERM set both ignore
# SIGTERM; its EXIT trap says so when it runs.
cat >"$scratch/lingering" <<'STANDIN'
[ -z "${IGNORE_TERM:-}" ] || trap '' TERM
trap 'echo "the stand-in cleaned up"' EXIT
touch "$RAN"
printf '%s\n' "$@"
sleep 60 &
echo "$$ $!" >"$PIDS"
wait
STANDIN
export PIDS=$scratch/pids

# case_of NAME STATUS RAN OUTPUT_PATTERN ARGS...: expect-fail.sh ARGS... must
# end with STATUS, have run the stand-in or not (RAN: yes or no), and say a
# line matching OUTPUT_PATTERN.
case_of() {
  local name=$1 want=$2 want_ran=$3 says=$4 out status did=no
  shift 4
  rm -f "$ran"
  out=$(bash "$expect_fail" "$@" 2>&1)
  status=$?
  [ -e "$ran" ] && did=yes
  if [ "$status" -ne "$want" ] || [ "$did" != "$want_ran" ] || ! grep -Eq -- "$says" <<<"$out"; then
    echo "FAIL $name: status $status (want $want), ran the command: $did (want $want_ran), said:"
    sed 's/^/    /' <<<"$out"
    failed=1
  else
    echo "ok   $name: $(grep -E -- "$says" <<<"$out" | head -n 1)"
  fi
}
fault='FAIL: [1-9][0-9]*[.][0-9]+ steps a second on the field, slower than 60 within 1%'
slow='FAIL: 58.02 steps a second on the field, slower than 60 within 1%: 5.94 steps short'
run=(bash "$scratch/stand-in")

# The pattern refused: every one of these would count any failure as caught.
case_of "no pattern" 1 no 'no pattern before the command' -- "${run[@]}" 1 "$slow"
case_of "no arguments at all" 1 no 'no pattern before the command'
case_of "an empty pattern" 1 no 'the pattern is empty' "" -- "${run[@]}" 1 "$slow"
case_of "a pattern any line matches" 1 no 'matches an empty line' 'x*' -- "${run[@]}" 1 "$slow"
case_of "a pattern grep cannot read" 1 no 'not an extended regular expression' '[0-9' -- "${run[@]}" 1 "$slow"
case_of "no -- after the pattern" 1 no 'no "--" and command' "$fault" "${run[@]}" 1 "$slow"
case_of "a pattern and no command" 1 no 'no "--" and command' "$fault" --

# The run judged.
case_of "failed with the fault's line: caught" 0 yes '^the planted fault was caught: FAIL: 58.02' \
  "$fault" -- "${run[@]}" 1 "the game started" "$slow"
case_of "failed at 0.00 steps a second (nothing moved): not caught" 1 yes 'not with a line matching' \
  "$fault" -- "${run[@]}" 1 "FAIL: 0.00 steps a second on the field, slower than 60 within 1%"
case_of "failed for another reason" 1 yes 'failed \(status 1\), but not with a line matching' \
  "$fault" -- "${run[@]}" 1 "FAIL: the game window did not appear"
case_of "passed the fault" 1 yes '^FAIL: the test passed the planted fault' \
  "$fault" -- "${run[@]}" 0 "steps a second on the field: 60.00"
case_of "skipped itself: a skip" 77 yes '^skipped: the machine held the game up' \
  "$fault" -- "${run[@]}" 77 "skipped: the machine held the game up"
# Passed, but the step-rate reading says that with its stalls' steps given
# back it runs faster than the bounds, and the machine's waits cover those
# steps: slowed into the bounds.
case_of "passed, slowed into the bounds by the machine: a skip" 77 yes \
  '^skipped: the machine slowed the planted copy into the bounds: 59.60' \
  "$fault" -- "${run[@]}" 0 \
  "step-rate figures: rate=59.60 low=59.40 high=60.60 missing=1.20 stall_steps=3.00 unstalled=60.70 lost_ms=20.0 waited_ms=80.0 stalls=2 longest_ms=70.0 held_ms=3.0" \
  "slowed into the bounds: 59.60 steps a second, 60.70 with the 3.00 steps its 2 stalls cost given back (the longest 70.0 ms), while the frame path waited 80.0 ms for a CPU"
case_of "passed with stalls the waits do not cover: not caught" 1 yes \
  '^FAIL: the test passed the planted fault, and nothing in its figures slowed the copy' \
  "$fault" -- "${run[@]}" 0 \
  "step-rate figures: rate=59.60 low=59.40 high=60.60 missing=1.20 stall_steps=3.00 unstalled=60.70 lost_ms=20.0 waited_ms=10.0 stalls=2 longest_ms=70.0 held_ms=3.0"

# Caught mid-run: the test is ended there, and all it started with it.
# ended_early NAME SECONDS ARGS...: expect-fail.sh ARGS... on the lingering
# stand-in must be done within SECONDS, and leave none of its processes
# running (a zombie is not running).
ended_early() {
  local name=$1 most=$2 start=$SECONDS pid pids=() left=()
  shift 2
  rm -f "$PIDS"
  case_of "$name" "$@"
  [ ! -s "$PIDS" ] || read -r -a pids <"$PIDS"
  for pid in "${pids[@]}"; do
    case $(ps -o stat= -p "$pid") in
      "" | Z*) ;;
      *) left+=("$pid") ;;
    esac
  done
  if [ ${#pids[@]} -ne 2 ] || [ ${#left[@]} -gt 0 ] || [ $((SECONDS - start)) -gt "$most" ]; then
    echo "FAIL $name: $((SECONDS - start)) s (at most $most), pids ${pids[*]:-none noted}, still running: ${left[*]:-none}"
    [ ${#left[@]} -eq 0 ] || kill -KILL "${left[@]}" 2>/dev/null
    failed=1
  fi
}
lingering=(bash "$scratch/lingering")
ended_early "the fault's line mid-run: caught there, the test's traps run" 5 \
  0 yes 'the stand-in cleaned up' "$fault" -- "${lingering[@]}" "the game started" "$slow"
ended_early "the fault's line mid-run: caught there" 5 \
  0 yes '^the planted fault was caught: FAIL: 58.02' "$fault" -- "${lingering[@]}" "$slow"
IGNORE_TERM=1 KESTRIVAL_EXPECT_FAIL_GRACE=1 ended_early \
  "the fault's line mid-run, SIGTERM ignored: killed after the grace" 5 \
  0 yes '^the planted fault was caught: FAIL: 58.02' "$fault" -- "${lingering[@]}" "$slow"
exit "$failed"
