#!/usr/bin/env bash
# The game finds res/ beside kestrival.exe whatever folder it is started in,
# as from a shortcut whose "Start in" is elsewhere or from a command prompt in
# another folder: the title screen is drawn with its logo and the game says
# nothing on standard error. Once as unpacked, and once with the folder
# moved under a path that is not ASCII.
#
# other-folder.sh GAME SHOTS   (run from the unpacked folder)
set -u
GAME=$1
SHOTS=$2
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../support/window-test.sh"

elsewhere="$SHOTS/elsewhere"
moved="$SHOTS/Spiele für Öfen/ケストレル"
mkdir -p "$elsewhere" "$moved"
cp -r ./. "$moved/"
# The moved copy is started as a player would, by the path of its exe.
moved_game="$SHOTS/moved-kestrival"
printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$here/wine-game" "$moved/kestrival.exe" >"$moved_game"
chmod +x "$moved_game"

xvfb_start -ardelay 10000 || fail "no virtual display"
for launcher in "$GAME" "$moved_game"; do
  name=$([ "$launcher" = "$GAME" ] && echo "as unpacked" || echo "moved to $moved")
  errors="$SHOTS/stderr-$(basename "$launcher").txt"
  game_start "$elsewhere" "$launcher" 2>"$errors" || fail "$name: the game window did not appear"
  retry 10 title_shown || fail "$name, started in $elsewhere: no title screen: $TITLE_PROBLEM"
  xdotool mousemove --window "$GAME_WINDOW" 350 250
  press Escape
  game_wait_exit 10 || fail "$name: Escape on the title screen did not end the game"
  [ "$GAME_STATUS" -eq 0 ] || fail "$name: exit status $GAME_STATUS after Escape, expected 0"
  [ ! -s "$errors" ] || fail "$name: the game wrote to stderr: $(head -n 3 "$errors")"
  echo "$name, started in another folder: title screen with its logo, nothing on stderr, status 0"
done
