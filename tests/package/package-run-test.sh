#!/usr/bin/env bash
# The unpacked package as a player runs it: its launcher in usr/games,
# started from an unrelated folder on a headless display, shows the title
# screen, and Escape ends the game with status 0.
set -u
. "$(dirname "$0")/layout.sh"
. "$(dirname "$0")/title-screen-check.sh"
scratch=$1
deb=$(built_deb) || exit 1

rm -rf "$scratch"
mkdir -p "$scratch/elsewhere"
dpkg-deb -x "$deb" "$scratch/root" || fail "dpkg-deb -x failed"

title_screen_check "$scratch/run" "$scratch/elsewhere" "$scratch/root/usr/games/kestrival" || exit $?

end_checks
echo "packaged game ran"
