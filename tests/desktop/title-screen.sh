#!/usr/bin/env bash
# The title screen in a real window: black with the logo and the prompt, the
# white circle that stands in for the hidden pointer follows the mouse, and
# Escape ends the program cleanly. With KESTRIVAL_EXPECT_APP_ID set, the X
# window's WM_CLASS must be that name.
#
# title-screen.sh GAME SHOTS   (run from the folder that holds res/)
set -u
GAME=$1
SHOTS=$2
source "$(dirname "$0")/../support/window-test.sh"

start_on_title
if [ -n "${KESTRIVAL_EXPECT_APP_ID:-}" ]; then
  command -v xprop >/dev/null || fail "xprop is missing (scripts/setup-deps installs it)"
  wm_class=$(game_wm_class)
  [ "$wm_class" = "\"$KESTRIVAL_EXPECT_APP_ID\", \"$KESTRIVAL_EXPECT_APP_ID\"" ] ||
    fail "the window's WM_CLASS is $wm_class, not the menu entry's $KESTRIVAL_EXPECT_APP_ID"
fi
# The circle has radius 10 and its outermost pixels lie 9 from the centre;
# before the mouse comes there, that spot is plain black.
ring=("359 420" "341 420" "350 411" "350 429")
for spot in "${ring[@]}"; do
  is_colour "$LAST_SHOT" $spot "0 0 0" || fail "($spot) is lit before the mouse came"
done

circle_at_mouse() {
  shoot circle || return 1
  is_colour "$LAST_SHOT" 350 420 "0 0 0" || return 1
  local spot
  for spot in "${ring[@]}"; do
    is_colour "$LAST_SHOT" $spot "255 255 255" || return 1
  done
}
game_pointer 350 420
retry 10 circle_at_mouse || fail "no white ring of radius 9 around the mouse at (350, 420)"

press Escape
game_wait_exit 10 || fail "Escape on the title screen did not end the game"
[ "$GAME_STATUS" -eq 0 ] || fail "exit status $GAME_STATUS after Escape, expected 0"
echo "title screen: logo, prompt, pointer circle, Escape ends with status 0"
