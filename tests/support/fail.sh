# The shell tests' one way to say what went wrong. Source it, then:
#
#   fail WHAT...    prints "FAIL: WHAT" on stderr, then what the test keeps
#                   for a reader, and ends the test with status 1
#   problem WHAT... prints the same and goes on, so one run names every fault
#                   of a tree; end_checks then ends the test with status 1 if
#                   there was any
#
# What a test keeps for a reader (its last screenshot, the game's stderr)
# it prints from a function named fail_details, if it defines one.
#
# This is the tests' one fail: a test prints no FAIL line of its own. Where
# a test or a measurement also sources scripts/lib/common.sh, it sources
# this after it, and this fail, which says FAIL as a test must, replaces the
# scripts' one.

PROBLEMS=0

fail_say() {
  echo "FAIL: $*" >&2
  if declare -F fail_details >/dev/null; then
    fail_details >&2
  fi
}

fail() {
  fail_say "$@"
  exit 1
}

problem() {
  fail_say "$@"
  PROBLEMS=$((PROBLEMS + 1))
}

end_checks() {
  [ "$PROBLEMS" -eq 0 ] || exit 1
}
