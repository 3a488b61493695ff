#!/usr/bin/env bash
# The game's window under Wine: one top-level window named "Kestrival" whose
# drawing area is 700 x 500, and Escape on the title screen ends the game
# with status 0.
#
# window-size.sh GAME SHOTS   (run from the folder that holds res/)
set -u
GAME=$1
SHOTS=$2
source "$(dirname "$0")/../window/window_test.sh"

start_on_title
[ "$(xdotool search --onlyvisible --name '^Kestrival$' | wc -l)" -eq 1 ] ||
  fail "not exactly one visible window named Kestrival"
eval "$(xdotool getwindowgeometry --shell "$GAME_WINDOW")"
[ "$WIDTH" -eq 700 ] && [ "$HEIGHT" -eq 500 ] || fail "the window is ${WIDTH}x${HEIGHT}, expected 700x500"
size=$(convert "$LAST_SHOT" -format '%wx%h' info:)
[ "$size" = "700x500" ] || fail "a screenshot of the window is $size, expected 700x500"

xdotool mousemove --window "$GAME_WINDOW" 350 250
press Escape
game_wait_exit 10 || fail "Escape on the title screen did not end the game"
[ "$GAME_STATUS" -eq 0 ] || fail "exit status $GAME_STATUS after Escape, expected 0"
echo "one window Kestrival of 700x500; Escape ends with status 0"
