#!/usr/bin/env bash
# Closing the window ends the program with status 0 on the title screen and
# on the playing field. The close is the message a window manager sends for
# the close button, which SDL turns into its quit event; no signal is used.
#
# window_close.sh GAME CLOSE_WINDOW SHOTS   (run from the folder that holds res/)
set -u
GAME=$1
CLOSE_WINDOW=$2
SHOTS=$3
source "$(dirname "$0")/window_test.sh"

xvfb_start -ardelay 10000 || fail "no virtual display"

for screen in title field; do
  game_start "$PWD" "$GAME" || fail "the game window did not appear"
  retry 10 title_shown || fail "the title screen did not appear"
  if [ "$screen" = field ]; then
    click_window
    retry 10 field_shown || fail "a click did not start the playing field"
  fi
  game_close "$CLOSE_WINDOW" || fail "could not send the close message"
  game_wait_exit 10 || fail "closing the window on the $screen screen did not end the game"
  [ "$GAME_STATUS" -eq 0 ] || fail "exit status $GAME_STATUS after closing on the $screen screen"
  echo "$screen screen: closing the window ends with status 0"
done
