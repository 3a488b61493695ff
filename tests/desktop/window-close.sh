#!/usr/bin/env bash
# Closing the window ends the program with status 0, on whichever screen it
# happens. The close is the message a window manager sends for the close
# button, which SDL turns into its quit event; no signal is used.
#
# window-close.sh GAME CLOSE_WINDOW title|field|ending SHOTS
#   (run from the folder that holds res/)
set -u
GAME=$1
CLOSE_WINDOW=$2
SCREEN=$3
SHOTS=$4
source "$(dirname "$0")/../support/window-test.sh"

start_on_title

case $SCREEN in
  title) ;;
  field | ending)
    click_window
    retry 10 field_shown || fail "a click did not start the playing field: $FIELD_PROBLEM"
    ;;
  *) fail "unknown screen $SCREEN" ;;
esac

if [ "$SCREEN" = ending ]; then
  # Opponents cross the middle of the field from every edge, so standing
  # there soon costs the three hearts (about half a minute on this game's
  # unseeded generator).
  xdotool keydown --window "$GAME_WINDOW" d keydown --window "$GAME_WINDOW" s
  sleep 0.3
  xdotool keyup --window "$GAME_WINDOW" s
  sleep 0.2
  xdotool keyup --window "$GAME_WINDOW" d
  start=$SECONDS
  until game_over_shown; do
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended by itself"
    [ $((SECONDS - start)) -lt 240 ] ||
      fail "no game over after 240 s in the middle of the field: $GAME_OVER_PROBLEM"
    sleep 1
  done
  echo "game over after $((SECONDS - start)) s in the middle of the field"
fi

game_close "$CLOSE_WINDOW" || fail "could not send the close message"
game_wait_exit 10 || fail "closing the window on the $SCREEN screen did not end the game"
[ "$GAME_STATUS" -eq 0 ] || fail "exit status $GAME_STATUS after closing on the $SCREEN screen"
echo "$SCREEN screen: closing the window ends with status 0"
