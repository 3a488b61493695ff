# What the window tests share on top of xvfb.sh: checks of what the player
# sees, each answering through its status so `retry` can wait for a screen to
# appear, and a failure (tests/support/fail.sh) that says what was expected
# and names the last picture.
#
# A test script sources this with SHOTS set to a folder for its screenshots.
# With KESTRIVAL_TEST_DISPLAY=wayland the game runs on weston instead of
# straight on the X display (weston.sh).

source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
source "$(dirname "${BASH_SOURCE[0]}")/title-check.sh"
source "$(dirname "${BASH_SOURCE[0]}")/fail.sh"
tools="Xvfb xdotool import convert awk"
# KESTRIVAL_TEST_DISPLAY=wayland: the same test with the game on weston.
if [ "${KESTRIVAL_TEST_DISPLAY:-x11}" = wayland ]; then
  source "$(dirname "${BASH_SOURCE[0]}")/weston.sh"
  tools="$tools weston"
fi

for tool in $tools; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is missing (scripts/setup-deps installs it)"
    exit 77
  fi
done

trap xvfb_stop EXIT
mkdir -p "$SHOTS"
SHOT_COUNT=0
LAST_SHOT=""

# The playing field's area below the heads-up display.
FIELD_AREA="0 60 700 440"
FIELD_PIXELS=$((700 * 440))

fail_details() {
  [ -z "$LAST_SHOT" ] || echo "      last screenshot: $LAST_SHOT"
}

# Takes a numbered screenshot and leaves its path in LAST_SHOT.
shoot() {
  SHOT_COUNT=$((SHOT_COUNT + 1))
  LAST_SHOT="$SHOTS/$(printf '%02d' "$SHOT_COUNT")-$1.png"
  game_shot "$LAST_SHOT"
}

is_colour() { # FILE X Y "R G B"
  [ "$(pixel "$1" "$2" "$3")" = "$4" ]
}

# The title screen (title-check.sh); without-prompt when the font is not
# to be had. When it never came, TITLE_PROBLEM says what the last picture
# lacked.
title_shown() {
  TITLE_PROBLEM="no screenshot"
  shoot title || return 1
  title_check "$LAST_SHOT" "$@"
}

# The playing field: its background fills the window where the title is
# black.
field_shown() {
  shoot field || return 1
  [ "$(nonblack "$LAST_SHOT" $FIELD_AREA)" -gt $((FIELD_PIXELS / 2)) ]
}

# The game-over screen: black where the field always has its background, and
# red letters where "GAME OVER" is written.
game_over_shown() {
  shoot ending || return 1
  is_colour "$LAST_SHOT" 20 480 "0 0 0" && is_colour "$LAST_SHOT" 680 480 "0 0 0" || return 1
  local red
  red=$(convert "$LAST_SHOT" -crop 200x40+250+195 +repage \
    -fx 'r>0.9 && g<0.1 && b<0.1 ? 1 : 0' -format '%[fx:mean>0]' info:)
  [ "$red" = "1" ]
}

# The player's hitbox outline: 40 x 56 and 20 pixels inside the sprite, so
# with the player on its starting row y 40 its top edge is row 60. Leaves the
# outline's left x in OUTLINE_X.
PLAYER_HITBOX_TOP=60
OUTLINE_X=""
find_player_outline() {
  OUTLINE_X=""
  shoot outline || return 1
  OUTLINE_X=$(red_outline_x "$LAST_SHOT" $PLAYER_HITBOX_TOP 40 56)
}

# The same outline, read until two screenshots in a row agree, so a frame
# drawn while the player was still moving is never taken for where it stopped.
steady_outline() {
  local previous="" i
  for i in $(seq 30); do
    if find_player_outline; then
      [ "$OUTLINE_X" = "$previous" ] && return 0
      previous=$OUTLINE_X
    fi
    sleep 0.2
  done
  return 1
}

# Starts a display without key repeats (a held key gives one key-down, so
# the player moves for as long as it is held and no longer) and the game on
# it, and waits for the title screen.
start_on_title() {
  xvfb_start -ardelay 10000 || fail "no virtual display"
  game_start "$PWD" "$GAME" || fail "the game window did not appear"
  retry 10 title_shown || fail "the title screen did not appear: $TITLE_PROBLEM"
}

# Mouse buttons and keys go to the game's window as a player's would.
click_window() {
  game_pointer 350 420 click 1
}
press() {
  local key
  for key in "$@"; do
    game_key key "$key"
  done
}
