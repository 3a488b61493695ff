#!/usr/bin/env bash
# Builds the Windows zip and the cross-built tests (scripts/package-windows
# --tests), makes two Wine prefixes in a scratch folder of this run (one for
# the unit tests, which run with no display, one for the window tests), runs
# every test labelled windows, and removes the prefixes again.
#
#   tests/windows/run-tests.sh [ctest options...]
#
# Fails (never skips) when Wine or anything else it needs cannot be had.
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$repo"
source tests/windows/wine.sh

zip=$(scripts/package-windows --tests | tail -n 1)
build="${KESTRIVAL_WINDOWS_BUILD:-$repo/build-windows}"
[ -r "$zip" ] || { echo "run-tests: scripts/package-windows gave no zip" >&2; exit 1; }
for tool in wine wineserver Xvfb xdotool import convert unzip c++; do
  command -v "$tool" >/dev/null || { echo "run-tests: $tool is missing (scripts/setup-deps windows)" >&2; exit 1; }
done

scratch=$(mktemp -d "$build/wine-run.XXXXXX")
cleanup() {
  wine_end "$scratch/unit"
  wine_end "$scratch/window"
  rm -rf "$scratch"
}
trap cleanup EXIT

start=$SECONDS
wine_prefix_make "$scratch/unit" &
unit_maker=$!
wine_prefix_make "$scratch/window" &
window_maker=$!
wait "$unit_maker" || { echo "run-tests: making the Wine prefix for the unit tests failed" >&2; exit 1; }
wait "$window_maker" || { echo "run-tests: making the Wine prefix for the window tests failed" >&2; exit 1; }
echo "run-tests: two Wine prefixes made in $((SECONDS - start)) s" >&2

jobs=$(nproc)
[ "$jobs" -le 6 ] || jobs=6
# Now and then a program fails to start under Wine at all (no output, or
# Wine cannot create its window) while the same test passes on the next
# start; a test that fails twice fails.
env -u DISPLAY -u WAYLAND_DISPLAY WINEPREFIX="$scratch/unit" KESTRIVAL_WINE_WINDOW_PREFIX="$scratch/window" \
  ctest --test-dir "$build/game" -L windows --output-on-failure -j "$jobs" --repeat until-pass:2 "$@"
