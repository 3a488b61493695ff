#!/usr/bin/env bash
# The unpacked package as a player runs it: its launcher, started from an
# unrelated folder on a headless display, shows the title screen, and Escape
# ends the game with status 0.
set -u
. "$(dirname "$0")/layout.sh"
scratch=$1
deb=$(ls "$DEB_DIR"/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { echo "FAIL: no package in $DEB_DIR" >&2; exit 1; }
for tool in Xvfb xdotool import convert; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done

rm -rf "$scratch"
mkdir -p "$scratch/elsewhere"
dpkg-deb -x "$deb" "$scratch/root" || { echo "FAIL: dpkg-deb -x failed" >&2; exit 1; }

. "$XVFB_HELPERS" || { echo "FAIL: cannot read $XVFB_HELPERS" >&2; exit 1; }
trap xvfb_stop EXIT
xvfb_start || exit 1

errors="$scratch/game-stderr.txt"
if ! game_start "$scratch/elsewhere" "$scratch/root/usr/bin/kestrival" 2>"$errors"; then
    echo "FAIL: the packaged game did not open its window" >&2
    cat "$errors" >&2
    exit 1
fi
sleep 0.5
shot="$scratch/title.png"
game_shot "$shot" || { echo "FAIL: no screenshot" >&2; exit 1; }

# Share of pixels in a rectangle that are not black.
lit() {
    convert "$shot" -crop "$1" +repage -fill white +opaque black -colorspace gray -format '%[fx:mean]' info:
}
at_least() { awk -v v="$1" -v min="$2" 'BEGIN { exit !(v >= min) }'; }

[ "$(identify -format '%wx%h' "$shot")" = 700x500 ] || fail "the window is $(identify -format '%wx%h' "$shot")"
# The logo comes from res/logo.png, the prompt from res/font.ttf: both must
# have been found from the data folder.
logo=$(lit 230x125+235+100)
at_least "$logo" 0.10 || fail "the logo area is almost black (lit share $logo)"
prompt=$(lit 220x40+185+315)
at_least "$prompt" 0.03 || fail "the prompt area is almost black (lit share $prompt)"
# Below the prompt the title screen is bare background.
below=$(lit 700x100+0+400)
[ "$below" = 0 ] || fail "the background under the prompt is not black (lit share $below)"
if grep -q 'cannot load' "$errors"; then
    fail "the game missed files: $(grep 'cannot load' "$errors")"
fi

xdotool key --window "$GAME_WINDOW" Escape
if game_wait_exit 10; then
    [ "$GAME_STATUS" = 0 ] || fail "Escape on the title screen ended the game with status $GAME_STATUS"
else
    fail "Escape did not end the game"
fi

[ "$FAILURES" -eq 0 ] || { echo "screenshot: $shot" >&2; exit 1; }
echo "packaged game ran: logo $logo, prompt $prompt lit"
