#!/usr/bin/env bash
# The README a newcomer reads first: every picture it shows is in the repo and
# is a screenshot of the whole window, and every script it tells them to run
# is there and runnable.
set -u
. "$(dirname "$0")/layout.sh"
readme="$SOURCE_DIR/README.md"
[ -f "$readme" ] || { echo "FAIL: no README.md" >&2; exit 1; }

pictures=$(grep -o '!\[[^]]*\]([^)]*)' "$readme" | sed 's/.*(\(.*\))/\1/')
[ -n "$pictures" ] || fail "the README shows no pictures"
for screen in title playing game-over; do
    printf '%s\n' "$pictures" | grep -qx "docs/screenshots/$screen.png" ||
        fail "the README does not show docs/screenshots/$screen.png"
done
for picture in $pictures; do
    if [ ! -f "$SOURCE_DIR/$picture" ]; then
        fail "the README shows $picture, which is not in the repo"
    elif [ "$(identify -format '%m %wx%h' "$SOURCE_DIR/$picture" 2>/dev/null)" != "PNG 700x500" ]; then
        fail "$picture is not a PNG of the 700x500 window: $(identify "$SOURCE_DIR/$picture" 2>&1)"
    fi
done

for script in $(grep -o 'scripts/[a-z-]*' "$readme" | sort -u); do
    [ -x "$SOURCE_DIR/$script" ] || fail "the README names $script, which is missing or not executable"
done

[ "$FAILURES" -eq 0 ] || exit 1
echo "README: pictures and scripts are all there"
