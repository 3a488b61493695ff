#!/usr/bin/env bash
# Runs one window test on the unpacked Windows zip, under Wine, as a player
# would start it: from its own folder, where res/ is.
#
#   zip-window-test.sh ZIP SHOTS SCRIPT [ARGS...]
#
# SCRIPT is a window test (tests/window/*.sh or tests/windows/*.sh), called
# as SCRIPT GAME [ARGS...] SHOTS from inside the unpacked folder, where GAME
# starts kestrival.exe under Wine. An argument "@close_window" is replaced by
# the tests' close_window tool, built here for the host. The Wine prefix is
# KESTRIVAL_WINE_WINDOW_PREFIX (tests/windows/run-tests.sh makes it); its
# Wine server is ended afterwards, so the next test starts one of its own.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
zip=$1
shots=$2
script=$3
shift 3
source "$here/wine.sh"

prefix=${KESTRIVAL_WINE_WINDOW_PREFIX:-}
if [ -z "$prefix" ] || [ ! -e "$prefix/system.reg" ]; then
  echo "FAIL: KESTRIVAL_WINE_WINDOW_PREFIX names no Wine prefix (run tests/windows/run-tests.sh)" >&2
  exit 1
fi
[ -r "$zip" ] || { echo "FAIL: no zip at $zip (scripts/package-windows makes it)" >&2; exit 1; }

rm -rf "$shots"
mkdir -p "$shots/unpacked"
unzip -q "$zip" -d "$shots/unpacked"
folder=$(find "$shots/unpacked" -mindepth 1 -maxdepth 1 -type d)
[ -e "$folder/kestrival.exe" ] || { echo "FAIL: the zip holds no kestrival.exe in one folder" >&2; exit 1; }

# The launcher lives beside the unpacked folder, which stays as the zip has it.
game="$shots/kestrival"
printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$here/wine-run" "$folder/kestrival.exe" >"$game"
chmod +x "$game"

args=()
for arg in "$@"; do
  if [ "$arg" = "@close_window" ]; then
    c++ -O1 -o "$shots/close_window" "$here/../window/close_window.cpp" -lX11
    arg="$shots/close_window"
  fi
  args+=("$arg")
done

export WINEPREFIX="$prefix"
trap 'wine_end "$prefix"' EXIT
cd "$folder"
run_test() {
  rm -rf "$shots/shots"
  bash "$script" "$game" "${args[@]}" "$shots/shots" 2>&1 | tee "$shots/log"
}
# Now and then Wine's window creation fails as the game starts (SDL reports
# "Couldn't create window"), before the game has drawn anything. That is
# Wine's start, not the game: the test runs once more on a fresh Wine
# server. Any other failure stands.
if ! run_test; then
  grep -q "Couldn't create window" "$shots/log" || exit 1
  echo "(Wine could not create the window at start: the test runs once more)"
  wine_end "$prefix"
  run_test
fi
