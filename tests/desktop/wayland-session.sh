#!/usr/bin/env bash
# What a Wayland desktop sees of the game besides its pictures, on one
# weston: the app_id its window sets (the menu entry's name, unless the
# player chose another), the close button of its title bar, the game ending
# with status 0 when the compositor goes away, and, once its socket is gone,
# status 1 and the game's one line.
#
# wayland-session.sh GAME APP_ID SHOTS   (run from the folder that holds res/,
#                                         through wayland-test.sh)
set -u
GAME=$1
APP_ID=$2
SHOTS=$3
source "$(dirname "$0")/../support/window-test.sh"
[ "${KESTRIVAL_TEST_DISPLAY:-}" = wayland ] || fail "run this through wayland-test.sh"

xvfb_start -ardelay 10000 || fail "weston did not start"

# The app_id is what the window asked weston for: the set_app_id request in
# libwayland's protocol log.
app_id_asked() { # LOG
  sed -n 's/.*xdg_toplevel@[0-9]*\.set_app_id("\([^"]*\)").*/\1/p' "$1" | tail -n 1
}
app_id_set() { [ -n "$(app_id_asked "$1")" ]; }
# what the player set | the setting | the app_id expected
while IFS='|' read -r how setting expected; do
  [ -n "$how" ] || continue
  name=${setting%%=*}
  log="$SHOTS/protocol-${name:-default}.txt"
  GAME_ERRORS=$log game_start "$PWD" env WAYLAND_DEBUG=1 $setting "$GAME" ||
    fail "$how: the game window did not appear"
  retry 30 app_id_set "$log" || fail "$how: the window set no app_id (log: $log)"
  asked=$(app_id_asked "$log")
  [ "$asked" = "$expected" ] || fail "$how: the window's app_id is '$asked', expected '$expected'"
  press Escape
  game_wait_exit 10 || fail "$how: Escape on the title screen did not end the game"
  [ "$GAME_STATUS" -eq 0 ] || fail "$how: exit status $GAME_STATUS after Escape"
  echo "$how: app_id $asked"
done <<CASES
nothing||$APP_ID
SDL_VIDEO_WAYLAND_WMCLASS|SDL_VIDEO_WAYLAND_WMCLASS=org.example.Chosen|org.example.Chosen
SDL_VIDEO_X11_WMCLASS only|SDL_VIDEO_X11_WMCLASS=org.example.Older|org.example.Older
CASES

# weston never asks a window to close; a player clicks the close button
# that libdecor's plugin draws at the right end of the title bar, 24 pixels
# high above the picture.
game_start "$PWD" "$GAME" || fail "the game window did not appear"
retry 10 title_shown || fail "the title screen did not appear: $TITLE_PROBLEM"
game_pointer 684 -12 click 1
game_wait_exit 10 || fail "a click on the title bar's close button did not end the game"
[ "$GAME_STATUS" -eq 0 ] || fail "exit status $GAME_STATUS after the close button, expected 0"
echo "the title bar's close button ends the game with status 0"

game_start "$PWD" "$GAME" || fail "the game window did not appear"
retry 10 title_shown || fail "the title screen did not appear: $TITLE_PROBLEM"
socket="$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY"
weston_stop
game_wait_exit 30 || fail "the game went on running after weston ended"
[ "$GAME_STATUS" -eq 0 ] || fail "exit status $GAME_STATUS when weston ended, expected 0"
echo "weston ended: the game ended with status 0"

[ ! -e "$socket" ] || fail "weston left its socket $socket behind"
# the case | what is set besides the missing socket's name
while IFS='|' read -r how setting; do
  [ -n "$how" ] || continue
  errors="$SHOTS/missing-socket-${setting:-default}.txt"
  status=0
  env -u DISPLAY $setting timeout 40 "$GAME" </dev/null >/dev/null 2>"$errors" || status=$?
  [ "$status" -eq 1 ] || fail "$how: exit status $status, expected 1 ($(cat "$errors"))"
  [ "$(wc -l <"$errors")" -eq 1 ] && grep -q '^Kestrival: cannot open the window: .' "$errors" ||
    fail "$how: stderr is not the game's one line: $(cat "$errors")"
  echo "$how: status 1 and \"$(cat "$errors")\""
done <<CASES
socket gone, no driver asked for|
socket gone, SDL_VIDEODRIVER=wayland|SDL_VIDEODRIVER=wayland
CASES
echo "app_id, compositor gone, missing socket: all as expected"
