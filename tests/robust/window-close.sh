#!/usr/bin/env bash
# Closes the real game window under Xvfb on one of the three screens, as a
# player does with the close button, and checks that the game ends with
# status 0.
#   window-close.sh BUILD_DIR CLOSE_TOOL title|field|ending
set -uo pipefail
build=$1
close_tool=$2
screen=$3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../window/xvfb.sh
. "$here/../window/xvfb.sh"
trap xvfb_stop EXIT
# Plain XShm presents: the software OpenGL path only costs CPU here.
export SDL_FRAMEBUFFER_ACCELERATION=0

shot=$(mktemp --suffix=.png)
trap 'rm -f "$shot"; xvfb_stop' EXIT

fail() {
  echo "window-close $screen: $*"
  exit 1
}

# Whether the picture shows the game-over screen: black corners below, where
# the field always has its background, and red letters where "GAME OVER" is.
is_game_over() {
  game_shot "$shot" 2>/dev/null || return 1
  [ "$(pixel "$shot" 20 480)" = "0 0 0" ] || return 1
  [ "$(pixel "$shot" 680 480)" = "0 0 0" ] || return 1
  local red
  red=$(convert "$shot" -crop 200x40+250+195 +repage \
    -fx 'r>0.9 && g<0.1 && b<0.1 ? 1 : 0' -format '%[fx:mean>0]' info:)
  [ "$red" = "1" ]
}

xvfb_start || fail "no display"
game_start "$build" || fail "the game did not open its window"

case $screen in
  title) ;;
  field|ending)
    xdotool mousemove --window "$GAME_WINDOW" 350 250 click 1
    sleep 0.5
    game_shot "$shot" || fail "no screenshot"
    [ "$(pixel "$shot" 20 480)" != "0 0 0" ] || fail "the click did not start the game"
    ;;
  *) fail "unknown screen" ;;
esac

if [ "$screen" = ending ]; then
  # To the middle of the field, then stand there: opponents cross it from
  # every edge, and three of them hitting ends the game.
  xdotool keydown d keydown s
  sleep 0.3
  xdotool keyup s
  sleep 0.2
  xdotool keyup d
  start=$SECONDS
  until is_game_over; do
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended by itself"
    [ $((SECONDS - start)) -lt 240 ] || fail "no game over after 240 s of standing in the middle"
    sleep 1
  done
  echo "game over after $((SECONDS - start)) s in the middle of the field"
fi

"$close_tool" "$GAME_WINDOW" || fail "could not send the close request"
game_wait_exit 10 || fail "the game did not end when its window was closed"
[ "$GAME_STATUS" -eq 0 ] || fail "exit status $GAME_STATUS"
echo "window-close $screen: ended with status 0"
