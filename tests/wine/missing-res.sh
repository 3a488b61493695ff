#!/usr/bin/env bash
# The game with its res/ folder gone: it opens its window anyway, goes on
# running on the title screen and the field with the pictures and text left
# out, and says so once per file, in its own words, on standard error.
#
# missing-res.sh GAME SHOTS   (run from the folder that holds res/; the test
# plays the exe of a copy of that folder without it, as the game reads res/
# beside its exe)
set -u
GAME=$1
SHOTS=$2
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../support/window-test.sh"

copy="$SHOTS/no-res"
mkdir -p "$copy"
for f in ./*; do
  [ "$(basename "$f")" = res ] || cp -r "$f" "$copy/"
done
errors="$SHOTS/stderr.txt"
copy_game="$SHOTS/kestrival-no-res"
printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$here/wine-game" "$copy/kestrival.exe" >"$copy_game"
chmod +x "$copy_game"

xvfb_start -ardelay 10000 || fail "no virtual display"
game_start "$copy" "$copy_game" 2>"$errors" || fail "the game window did not appear without res/"
xdotool mousemove --window "$GAME_WINDOW" 350 420
sleep 1
kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended on the title screen without res/"
click_window
# On the field once it has asked for the field's own pictures; the bound is
# far past a busy machine's delay, for a click that never lands.
field_asked() { grep -q '^Kestrival: cannot load \./res/player\.png: .' "$errors"; }
retry 60 field_asked || fail "the click did not start the field without res/ (see $errors)"
sleep 2
kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended on the field without res/"
shoot field-without-res
# Below the heads-up display only the colour the field clears to is left.
colours=$(convert "$LAST_SHOT" -crop $(echo $FIELD_AREA | awk '{ print $3 "x" $4 "+" $1 "+" $2 }') +repage \
  -unique-colors -format '%w' info:)
[ "$colours" -eq 1 ] || fail "the field shows $colours colours although res/ is gone"

for file in logo.png font.ttf background.png player.png; do
  count=$(grep -c "^Kestrival: cannot load \./res/$file: ." "$errors" || true)
  [ "$count" -eq 1 ] || fail "$count lines about res/$file on stderr, expected 1 (see $errors)"
done
others=$(grep -vc "^Kestrival: cannot load \./res/[a-z]*\.\(png\|ttf\): ." "$errors" || true)
[ "$others" -eq 0 ] || fail "$others lines on stderr that are not the game's (see $errors)"
repeated=$(sort "$errors" | uniq -d | wc -l)
[ "$repeated" -eq 0 ] || fail "a file is reported more than once (see $errors)"

press Escape
sleep 0.5
press Escape
game_wait_exit 10 || fail "Escape did not end the game without res/"
[ "$GAME_STATUS" -eq 0 ] || fail "exit status $GAME_STATUS without res/, expected 0"
echo "without res/: $(wc -l <"$errors") lines, one per file, and the game ran on; status 0"
