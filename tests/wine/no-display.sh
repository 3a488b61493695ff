#!/usr/bin/env bash
# With no display to open a window on, the game ends with status 1 and its
# own one line on standard error.
#
# no-display.sh GAME SHOTS   (run from the folder that holds res/)
set -u
source "$(dirname "$0")/../support/fail.sh"
GAME=$1
SHOTS=$2
mkdir -p "$SHOTS"
errors="$SHOTS/stderr.txt"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY timeout 120 "$GAME" 2>"$errors" >/dev/null || status=$?
fail_details() {
  sed 's/^/      stderr: /' "$errors"
}
[ "$status" -eq 1 ] || fail "exit status $status with no display, expected 1"
[ "$(wc -l <"$errors")" -eq 1 ] || fail "$(wc -l <"$errors") lines on stderr, expected the game's one"
grep -q '^Kestrival: cannot open the window: .' "$errors" || fail "the line on stderr is not the game's"
echo "no display: status 1 and \"$(cat "$errors")\""
