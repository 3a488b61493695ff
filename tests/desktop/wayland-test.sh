#!/usr/bin/env bash
# Runs a window test with the game on native Wayland (tests/support/weston.sh), then checks
# that the game's stderr holds only the game's own lines: on a working
# desktop the libraries it loads have nothing to say.
#
#   wayland-test.sh SHOTS SCRIPT ARGS...   (SCRIPT runs as SCRIPT ARGS... SHOTS,
#                                           from the folder that holds res/)
set -u
source "$(dirname "$0")/../support/fail.sh"
shots=$1
script=$2
shift 2
rm -rf "$shots"
mkdir -p "$shots"
export KESTRIVAL_TEST_DISPLAY=wayland
export GAME_ERRORS="$shots/game-stderr.txt"
: >"$GAME_ERRORS"

bash "$script" "$@" "$shots"
status=$?
[ "$status" -eq 0 ] || exit "$status"

foreign=$(grep -v '^Kestrival: ' "$GAME_ERRORS")
fail_details() {
  printf '%s\n' "$foreign" | sed 's/^/      /'
}
[ -z "$foreign" ] || fail "on Wayland the game's stderr holds lines that are not the game's:"
echo "the game's stderr on Wayland: $(wc -l <"$GAME_ERRORS") lines, none but its own"
