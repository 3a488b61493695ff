#!/usr/bin/env bash
# With res/font.ttf a symbolic link whose target holds an escape sequence, a
# line break and a line of ours, the game's standard error is still one line
# with no control byte: the target is shown escaped, the title is drawn
# without its prompt, and Escape ends the game with status 0.
#
# hostile-link-name.sh GAME SHOTS   (run from the folder that holds res/)
set -u
GAME=$1
SHOTS=$2
source "$(dirname "$0")/../support/window-test.sh"

fontless_res
folder=$FONTLESS_FOLDER
ln -s "$(printf 'nowhere\033[31mRED\033[0m\nKestrival: cannot load ./res/other.png: forged')" \
  "$folder/res/font.ttf" || fail "cannot make the link"
errors="$folder/stderr.txt"
expected='Kestrival: cannot load ./res/font.ttf: a symbolic link to nowhere\x1b[31mRED\x1b[0m\nKestrival: cannot load ./res/other.png: forged, which leads to no file'

xvfb_start || fail "no virtual display"
game_start "$folder" "$GAME" 2>"$errors" || fail "the game window did not appear"
retry 10 title_shown without-prompt || fail "the title screen (black corners, logo) did not appear"
press Escape
# A game that blocks stays blocked: the bound is far past a busy machine's exit.
game_wait_exit 30 || fail "Escape did not end the game within 30 s"
[ "$GAME_STATUS" -eq 0 ] || fail "exit status $GAME_STATUS after Escape, expected 0"
[ "$(wc -l <"$errors")" -eq 1 ] || fail "standard error is not one line: $(od -c "$errors" | head)"
if LC_ALL=C grep -q '[[:cntrl:]]' <(tr -d '\n' <"$errors"); then
  fail "standard error holds a control byte: $(od -c "$errors" | head)"
fi
[ "$(cat "$errors")" = "$expected" ] ||
  fail "standard error was not the one line '$expected' but: $(cat "$errors")"
echo "font a link to a hostile name: title drawn, one escaped line, Escape ends the game"
