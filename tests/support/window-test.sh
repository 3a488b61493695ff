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

# A folder of the test's own in FONTLESS_FOLDER, removed as the test ends,
# holding a res/ with this folder's pictures and no font, for the test to put
# an odd res/font.ttf in.
fontless_res() {
  FONTLESS_FOLDER=$(mktemp -d) || fail "no temporary folder"
  trap 'xvfb_stop; rm -rf "$FONTLESS_FOLDER"' EXIT
  mkdir "$FONTLESS_FOLDER/res"
  cp res/*.png "$FONTLESS_FOLDER/res/" || fail "no pictures in $PWD/res"
}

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

# The field and the game-over screen show the system pointer, which weston
# draws into its output, where click_window left the mouse.
SYSTEM_POINTER=()
[ "${KESTRIVAL_TEST_DISPLAY:-x11}" != wayland ] || SYSTEM_POINTER=(pointer 350 420)

# The playing field with the player's sprite at (X, Y) (default its start,
# 40 40), hitboxes outlined when the third argument says so: the frame the
# field draws, the score, the opponents and a heart wherever they are
# (title-check.sh). When it never came, FIELD_PROBLEM says what differed.
FIELD_PROBLEM=""
field_shown() {
  FIELD_PROBLEM="no screenshot"
  shoot field || return 1
  frame_check "$LAST_SHOT" field "${1:-40}" "${2:-40}" ${3:+"$3"} "${SYSTEM_POINTER[@]}"
  local status=$?
  FIELD_PROBLEM=$FRAME_RESULT
  return $status
}

# Only that the field is up, wherever the player went: its background fills
# the window where the title and the game-over screen are black.
field_lit() {
  shoot field || return 1
  [ "$(nonblack "$LAST_SHOT" $FIELD_AREA)" -gt $((FIELD_PIXELS / 2)) ]
}

# The game-over screen, as the game draws it, but for the final score's
# digits (title-check.sh). GAME_OVER_PROBLEM says what differed.
GAME_OVER_PROBLEM=""
game_over_shown() {
  GAME_OVER_PROBLEM="no screenshot"
  shoot ending || return 1
  frame_check "$LAST_SHOT" ending "${SYSTEM_POINTER[@]}"
  local status=$?
  GAME_OVER_PROBLEM=$FRAME_RESULT
  return $status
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
