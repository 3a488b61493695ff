#!/usr/bin/env bash
# One short game as a player plays it: a click starts the field, H shows the
# hitbox outlines, holding D moves the player right, Escape goes back to the
# title screen, a click resumes where the player stood, and Escape on the
# title screen ends the program with status 0.
#
# Opponents come at random and may cross the player or cost a heart; every
# check retries for a few seconds, so a passing opponent only delays it.
#
# playing-field.sh GAME SHOTS   (run from the folder that holds res/)
set -u
GAME=$1
SHOTS=$2
source "$(dirname "$0")/../support/window-test.sh"

start_on_title

click_window
retry 10 field_shown || fail "a click did not replace the black title with the field: $FIELD_PROBLEM"
! red_outline_x "$LAST_SHOT" $PLAYER_HITBOX_TOP 40 56 >/dev/null ||
  fail "the hitbox outline is drawn before H was pressed"

press h
retry 10 find_player_outline || fail "no red 40x56 outline after H"
[ "$OUTLINE_X" -eq 60 ] || fail "the outline starts at x $OUTLINE_X, expected 60 (player at 40, 40)"
start_x=$OUTLINE_X

game_key keydown d
sleep 0.5
game_key keyup d
steady_outline || fail "the outline was not found after holding D"
moved_x=$OUTLINE_X
[ "$moved_x" -gt "$start_x" ] || fail "holding D left the outline at x $moved_x"
[ $(((moved_x - start_x) % 10)) -eq 0 ] ||
  fail "the player moved $((moved_x - start_x)) pixels, not whole steps of 10"
echo "holding D moved the player from x $((start_x - 20)) to $((moved_x - 20))"

press Escape
retry 10 title_shown || fail "Escape on the field did not bring back the title screen: $TITLE_PROBLEM"

click_window
retry 10 field_shown $((moved_x - 20)) 40 hitboxes ||
  fail "a click on the title screen did not resume the field where it was: $FIELD_PROBLEM"
retry 10 find_player_outline || fail "no outline after resuming"
[ "$OUTLINE_X" -eq "$moved_x" ] || fail "resumed with the outline at x $OUTLINE_X, left at $moved_x"

press Escape
retry 10 title_shown || fail "Escape did not bring back the title screen a second time: $TITLE_PROBLEM"
press Escape
game_wait_exit 10 || fail "Escape on the title screen did not end the game"
[ "$GAME_STATUS" -eq 0 ] || fail "exit status $GAME_STATUS, expected 0"
echo "playing field: start, outlines, move, back to the title, resume, exit with status 0"
