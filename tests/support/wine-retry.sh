# The one retry a test may have of a Wine start that failed before the test
# ran: sourced by tests/support/wine-test and tests/wine/wine-game. A retry is
# written as "RETRIED <test>: <why>" to standard output and to the file
# KESTRIVAL_WINE_RETRIES (when set), whose lines tests/wine/run-tests.sh
# prints at the end.

# wine_retried_before TEST: whether TEST had its one retry in this run.
wine_retried_before() {
  [ -n "${KESTRIVAL_WINE_RETRIES:-}" ] &&
    awk -v line="RETRIED $1: " 'index($0, line) == 1 { found = 1 } END { exit !found }' \
      "$KESTRIVAL_WINE_RETRIES" 2>/dev/null
}

# wine_retry_said TEST WHY: says and records that TEST is started once more.
wine_retry_said() {
  echo "RETRIED $1: $2"
  [ -z "${KESTRIVAL_WINE_RETRIES:-}" ] || echo "RETRIED $1: $2" >>"$KESTRIVAL_WINE_RETRIES"
}
