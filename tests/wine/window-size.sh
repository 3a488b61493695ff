#!/usr/bin/env bash
# The game's window under Wine: one top-level window named "Kestrival" whose
# drawing area is 700 x 500, showing the game's own icon (the exe's, as the
# desktop gets it: the 32-pixel picture and the 16-pixel one drawn for that
# size, pixel for pixel as the art tool drew them), and Escape on the title
# screen ends the game with status 0.
#
# window-size.sh GAME WINDOW_ICON ICONS SHOTS   (run from the folder that
# holds res/; WINDOW_ICON is the tests' window_icon tool, ICONS the native
# build's icons/)
set -u
GAME=$1
WINDOW_ICON=$2
ICONS=$3
SHOTS=$4
source "$(dirname "$0")/../support/window-test.sh"

start_on_title
[ "$(xdotool search --onlyvisible --name '^Kestrival$' | wc -l)" -eq 1 ] ||
  fail "not exactly one visible window named Kestrival"
eval "$(xdotool getwindowgeometry --shell "$GAME_WINDOW")"
[ "$WIDTH" -eq 700 ] && [ "$HEIGHT" -eq 500 ] || fail "the window is ${WIDTH}x${HEIGHT}, expected 700x500"
size=$(convert "$LAST_SHOT" -format '%wx%h' info:)
[ "$size" = "700x500" ] || fail "a screenshot of the window is $size, expected 700x500"


# Transparent pixels may keep any colour: both sides are laid on black.
sizes=$("$WINDOW_ICON" "$GAME_WINDOW" "$SHOTS/window-icon") || fail "the window has no icon"
for size in 32 16; do
  grep -qx "${size}x$size" <<<"$sizes" || fail "the window's icon has no ${size}x$size picture (it has: $(echo $sizes))"
  convert -size "${size}x$size" -depth 8 "rgba:$SHOTS/window-icon-${size}x$size.rgba" \
    -background black -flatten "$SHOTS/window-icon-$size.png"
  convert "$ICONS/$size/kestrival.png" -background black -flatten "$SHOTS/drawn-icon-$size.png"
  differing=$(compare -metric AE "$SHOTS/window-icon-$size.png" "$SHOTS/drawn-icon-$size.png" null: 2>&1 || true)
  [ "$differing" = "0" ] || fail "the window's ${size}-pixel icon differs from the drawn one in $differing pixels (see $SHOTS)"
done

xdotool mousemove --window "$GAME_WINDOW" 350 250
press Escape
game_wait_exit 10 || fail "Escape on the title screen did not end the game"
[ "$GAME_STATUS" -eq 0 ] || fail "exit status $GAME_STATUS after Escape, expected 0"
echo "one window Kestrival of 700x500 with the game's icon ($(echo $sizes)); Escape ends with status 0"
