#!/usr/bin/env bash
# cmake --install into a home-style prefix, as the README tells a player to:
# the tree is complete, and the real installed game is reached through a link
# to the launcher from an unrelated folder. Without a display the game itself
# refuses to start with its own message and status 1, which the launcher must
# hand back unchanged.
set -u
. "$(dirname "$0")/layout.sh"
scratch=$1
prefix="$scratch/home/.local"

rm -rf "$scratch"
mkdir -p "$scratch/home/bin"
"$CMAKE" --install "$BUILD_DIR" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
    { cat "$scratch/install.log" >&2; echo "FAIL: cmake --install failed" >&2; exit 1; }
check_layout "$prefix"

ln -s ../.local/bin/kestrival "$scratch/home/bin/kestrival"
(cd / && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$scratch/home/bin/kestrival") \
    >/dev/null 2>"$scratch/stderr"
status=$?
[ "$status" -eq 1 ] || fail "without a display the installed game ended with status $status, not 1"
grep -q '^Kestrival: cannot open the window: ' "$scratch/stderr" ||
    fail "the installed game was not reached: $(cat "$scratch/stderr")"

[ "$FAILURES" -eq 0 ] || exit 1
echo "local install: all checks passed"
