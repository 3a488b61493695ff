#!/usr/bin/env bash
# Runs one window test on the unpacked Windows zip, under Wine, as a player
# would start it: from its own folder, where res/ is. The game starts through
# wine-game, which first makes sure Wine's desktop takes windows.
#
#   zip-window-test.sh ZIP SHOTS SCRIPT [ARGS...]
#
# SCRIPT is a window test (tests/desktop/*.sh or tests/wine/*.sh), called
# as SCRIPT GAME [ARGS...] SHOTS from inside the unpacked folder, where GAME
# starts kestrival.exe under Wine. An argument "@close_window" or
# "@window_icon" is replaced by that X tool of the tests, built here for the
# host. An argument "@present_counter" puts the stand-in SDL2.dll that counts
# the game's presents (tests/wine/PresentCounterDll.cpp, named by
# KESTRIVAL_WINE_PRESENT_COUNTER) beside this test's copy of the exe, with
# SDL's own DLL renamed SDL2real.dll, and is replaced by its path. The Wine
# prefix is KESTRIVAL_WINE_WINDOW_PREFIX (tests/wine/
# run-tests.sh makes it); the test has a Wine server of its own, ended
# afterwards, since Wine's desktop process keeps the display of the first
# program and each test has its own.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
zip=$1
shots=$2
script=$3
shift 3
source "$here/../support/wine.sh"
source "$here/../support/fail.sh"

prefix=${KESTRIVAL_WINE_WINDOW_PREFIX:-}
[ -n "$prefix" ] && [ -e "$prefix/system.reg" ] ||
  fail "KESTRIVAL_WINE_WINDOW_PREFIX names no Wine prefix (run tests/wine/run-tests.sh)"
[ -r "$zip" ] || fail "no zip at $zip (scripts/package-windows makes it)"

rm -rf "$shots"
mkdir -p "$shots/unpacked"
unzip -q "$zip" -d "$shots/unpacked"
folder=$(find "$shots/unpacked" -mindepth 1 -maxdepth 1 -type d)
[ -e "$folder/kestrival.exe" ] || fail "the zip holds no kestrival.exe in one folder"
# The tests of the step-rate test run it on an exe with a fault planted
# (tests/support/PlantedGame.cmake) in place of the zip's.
if [ -n "${KESTRIVAL_WINE_PLANTED_EXE:-}" ]; then
  cp "$KESTRIVAL_WINE_PLANTED_EXE" "$folder/kestrival.exe"
fi

# Screenshots are compared with the frames the Windows build's own screens
# draw from the zip's res/ (wine_frame_check).
wine_frame_check "$shots/frame-check" "$folder" || fail "cannot set up the frame checker"
# The planted logo test (tests/desktop/planted-logo.sh) plants its fault in
# this copy of the zip, as the game finds res/ beside its exe.
if [ -n "${KESTRIVAL_PLANT_LOGO:-}" ]; then
  source "$here/../support/planted-logo.sh"
  plant_logo "$KESTRIVAL_PLANT_LOGO" "$folder/res" "$folder/res/logo.png" ||
    fail "cannot plant the fault $KESTRIVAL_PLANT_LOGO"
  export KESTRIVAL_LOGO_PLANTED=$KESTRIVAL_PLANT_LOGO
fi

# The launcher lives beside the unpacked folder, which stays as the zip has it.
game="$shots/kestrival"
printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$here/wine-game" "$folder/kestrival.exe" >"$game"
chmod +x "$game"

args=()
for arg in "$@"; do
  case $arg in
    @close_window | @window_icon)
      tool=${arg#@}
      source_file="$here/../desktop/$tool.cpp"
      [ -e "$source_file" ] || source_file="$here/$tool.cpp"
      c++ -O1 -o "$shots/$tool" "$source_file" -lX11
      arg="$shots/$tool"
      ;;
    @present_counter)
      counter=${KESTRIVAL_WINE_PRESENT_COUNTER:-}
      [ -r "$counter" ] || fail "KESTRIVAL_WINE_PRESENT_COUNTER names no stand-in SDL2.dll"
      mv "$folder/SDL2.dll" "$folder/SDL2real.dll"
      cp "$counter" "$folder/SDL2.dll"
      arg="$folder/SDL2.dll"
      ;;
  esac
  args+=("$arg")
done

export WINEPREFIX="$prefix" KESTRIVAL_TEST_NAME
KESTRIVAL_TEST_NAME=$(basename "$shots")
# The Wine server of the test before has ended (its trap waited for it); one
# server serves this whole test, started before the game and kept until the
# test ends, so no program of the test starts while a server is coming up or
# going away (without -p it ends a few seconds after its last program).
wine_end "$prefix"
trap 'wine_end "$prefix"' EXIT
# Kept off the test's output, which the server would hold open.
wineserver -p </dev/null >"$shots/wineserver.log" 2>&1 ||
  { cat "$shots/wineserver.log" >&2; fail "the Wine server of $prefix did not start"; }
cd "$folder"
bash "$script" "$game" "${args[@]}" "$shots/shots"
