#!/usr/bin/env bash
# With res/font.ttf a named pipe that nobody writes to, the game must never
# wait on it: the title screen is drawn without its prompt, the game says
# once what the file is, and both Escape and closing the window end it at
# once with status 0.
#
# named-pipe-font.sh GAME CLOSE_WINDOW SHOTS   (run from the folder that holds res/)
set -u
GAME=$1
CLOSE_WINDOW=$2
SHOTS=$3
source "$(dirname "$0")/../support/window-test.sh"

fontless_res
folder=$FONTLESS_FOLDER
mkfifo "$folder/res/font.ttf" || fail "cannot make a named pipe"
errors="$folder/stderr.txt"
expected="Kestrival: cannot load ./res/font.ttf: not a regular file but a named pipe (FIFO)"

xvfb_start || fail "no virtual display"
for way in Escape close; do
  game_start "$folder" "$GAME" 2>"$errors" || fail "the game window did not appear"
  retry 10 title_shown without-prompt || fail "the title screen without its prompt did not appear: $TITLE_PROBLEM"
  started=$(date +%s%N)
  if [ "$way" = Escape ]; then
    press Escape
  else
    game_close "$CLOSE_WINDOW" || fail "could not send the close message"
  fi
  # A game blocked on the pipe stays blocked: the bound is far past a busy
  # machine's exit, and the time it took is printed below.
  game_wait_exit 30 || fail "$way did not end the game within 30 s"
  echo "$way ended the game after $((($(date +%s%N) - started) / 1000000)) ms"
  [ "$GAME_STATUS" -eq 0 ] || fail "exit status $GAME_STATUS after $way, expected 0"
  [ "$(cat "$errors")" = "$expected" ] ||
    fail "standard error after $way was not the one line '$expected' but: $(cat "$errors")"
done
echo "font a named pipe: title drawn, one line, Escape and closing end the game at once"
