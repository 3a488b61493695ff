#!/usr/bin/env bash
# The one retry the Windows window tests allow, without Wine: a stand-in for
# Wine answers as the desktop start and the game would. Only a desktop that
# does not come up is tried once more, at most once per test, each retry is
# printed and counted, and a run with more than two retries fails; whatever
# the game does, a window it cannot create included, stands.
#
# wine-game-test.sh SCRATCH
set -euo pipefail
source "$(dirname "$0")/../support/fail.sh"
here="$(cd "$(dirname "$0")" && pwd)"
scratch=$1
rm -rf "$scratch"
mkdir -p "$scratch"

# The stand-in: desktop answers come from a list, one line a start ("ok",
# "silent" for no output and Wine's status 1, "refused" for desktop_ready's
# own no); the game prints a line and ends with GAME_STATUS.
cat >"$scratch/fake-wine" <<'FAKE'
#!/bin/sh
echo "$1" >>"$SCRATCH/started"
case $1 in
  *desktop_ready.exe)
    answer=$(head -n 1 "$SCRATCH/answers")
    sed -i 1d "$SCRATCH/answers"
    case $answer in
      ok) printf 'desktop ready\r\n'; exit 0 ;;
      silent) exit 1 ;;
      refused) echo "no window (error 1400)"; exit 1 ;;
    esac ;;
  *) echo "Kestrival: cannot open the window: Couldn't create window" >&2; echo "game ran"; exit "$GAME_STATUS" ;;
esac
FAKE
chmod +x "$scratch/fake-wine"
export SCRATCH="$scratch" KESTRIVAL_WINE_RUN="$scratch/fake-wine" KESTRIVAL_DESKTOP_READY=/x/desktop_ready.exe
export DISPLAY=:kestrival-test

# run NAME ANSWERS GAME_STATUS: sets STATUS, OUT, STARTED (programs started).
run() {
  printf '%s\n' $2 >"$scratch/answers"
  : >"$scratch/started"
  STATUS=0
  OUT=$(KESTRIVAL_TEST_NAME=$1 GAME_STATUS=$3 "$here/wine-game" /x/kestrival.exe 2>"$scratch/err") || STATUS=$?
  STARTED=$(grep -c . "$scratch/started" || true)
}

export KESTRIVAL_WINE_RETRIES="$scratch/retries"
: >"$KESTRIVAL_WINE_RETRIES"
# name, desktop answers, the game's status, then what must come of it:
# status, programs started, retries printed.
while read -r name answers game_status want_status want_started want_retries; do
  run "$name" "${answers//,/ }" "$game_status"
  [ "$STATUS" -eq "$want_status" ] || fail "$name: status $STATUS, expected $want_status"
  [ "$STARTED" -eq "$want_started" ] || fail "$name: $STARTED programs started, expected $want_started"
  printed=$(grep -c "^RETRIED $name: Wine's desktop did not come up" <<<"$OUT" || true)
  [ "$printed" -eq "$want_retries" ] || fail "$name: $printed retries printed, expected $want_retries ($OUT)"
  counted=$(grep -c "^RETRIED $name: " "$KESTRIVAL_WINE_RETRIES" || true)
  [ "$counted" -eq "$want_retries" ] || fail "$name: $counted retries in the file, expected $want_retries"
  echo "$name: status $STATUS, $STARTED programs started, $printed retries"
done <<'CASES'
desktop-up ok 0 0 2 0
game-fails-itself ok 3 3 2 0
game-cannot-create-its-window ok 1 1 2 0
desktop-silent-once silent,ok 0 0 3 1
desktop-refused-once refused,ok 0 0 3 1
desktop-fails-twice silent,refused 0 1 2 1
CASES
grep -q "did not come up twice" "$scratch/err" || fail "two failed desktop starts are not named on stderr"

# With no display the game starts straight away and speaks for itself.
printf 'refused\n' >"$scratch/answers"
: >"$scratch/started"
status=0
env -u DISPLAY KESTRIVAL_TEST_NAME=no-display GAME_STATUS=1 "$here/wine-game" /x/kestrival.exe >/dev/null 2>&1 || status=$?
[ "$status" -eq 1 ] && [ "$(cat "$scratch/started")" = /x/kestrival.exe ] ||
  fail "no display: status $status, started $(cat "$scratch/started" | tr '\n' ' ')"
grep -q "^RETRIED no-display" "$KESTRIVAL_WINE_RETRIES" && fail "no display: a retry"

# A test that had its retry gets no second one, on a later start of its own.
run desktop-silent-once silent 0
[ "$STATUS" -eq 1 ] && [ "$STARTED" -eq 1 ] || fail "a second retry in one test: status $STATUS, $STARTED started"
grep -q "had its one retry already" "$scratch/err" || fail "the refused second retry is not named"

# The summary: the three retries so far fail the run; two do not.
"$here/retry-summary.sh" "$KESTRIVAL_WINE_RETRIES" >"$scratch/summary" 2>&1 && fail "a run with 3 retries passed"
[ "$(grep -c '^RETRIED ' "$scratch/summary")" -eq 3 ] || fail "the summary does not print every retry"
head -n 2 "$KESTRIVAL_WINE_RETRIES" >"$scratch/two"
"$here/retry-summary.sh" "$scratch/two" >"$scratch/summary2" || fail "a run with 2 retries failed"
: >"$scratch/none"
[ "$("$here/retry-summary.sh" "$scratch/none")" = "retries: none" ] || fail "no retries is not said"
echo "only Wine's desktop start is retried, once a test, printed; three retries fail a run"
