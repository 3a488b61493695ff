#!/usr/bin/env bash
# cmake --install into a home-style prefix, as the README tells a player to:
# the tree is complete with the launcher in bin/, and the real installed game
# is reached through a link to the launcher from an unrelated folder. Without
# a display the game itself refuses to start with its own message and status
# 1, which the launcher must hand back unchanged; on a display it draws its
# title screen and Escape ends it with 0. The same build installed to a
# prefix outside the home puts the launcher in games/, as the package does.
set -u
. "$(dirname "$0")/layout.sh"
. "$(dirname "$0")/title-screen-check.sh"
need $LAYOUT_TOOLS
scratch=$1
home="$scratch/home"
prefix="$home/.local"

rm -rf "$scratch"
mkdir -p "$home/bin" "$scratch/elsewhere"
# install_into PREFIX: cmake --install with the scratch home as $HOME.
install_into() {
    HOME="$home" "$CMAKE" --install "$BUILD_DIR" --prefix "$1" >"$scratch/install.log" 2>&1 ||
        { cat "$scratch/install.log" >&2; fail "cmake --install --prefix $1 failed"; }
}

install_into "$prefix"
check_layout "$prefix" bin

ln -s ../.local/bin/kestrival "$home/bin/kestrival"
(cd / && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$home/bin/kestrival") \
    >/dev/null 2>"$scratch/stderr"
status=$?
[ "$status" -eq 1 ] || problem "without a display the installed game ended with status $status, not 1"
grep -q '^Kestrival: cannot open the window: ' "$scratch/stderr" ||
    problem "the installed game was not reached: $(cat "$scratch/stderr")"

title_screen_check "$scratch/run" "$scratch/elsewhere" "$home/bin/kestrival"
[ $? -ne 77 ] || echo "skipped: the title screen check"

# Outside the home: Debian's place for games, as /usr/local/games is.
install_into "$scratch/opt/kestrival"
check_layout "$scratch/opt/kestrival" games

end_checks
echo "local install: all checks passed"
