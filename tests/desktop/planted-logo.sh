#!/usr/bin/env bash
# The title check catches a logo with a fault planted: the game started from
# a copy of its folder whose res/logo.png has one colour a unit off, or its
# right half missing (tests/support/planted-logo.sh). The copy's title must
# fail the check on the logo's pixels alone.
#
# planted-logo.sh GAME colour|half SHOTS   (run from the folder that holds res/)
set -u
GAME=$1 FAULT=$2 SHOTS=$3
source "$(dirname "$0")/../support/window-test.sh"
source "$(dirname "$0")/../support/planted-logo.sh"

# The Windows game finds res/ beside its exe: there the test's own unpacked
# zip has the fault planted already (KESTRIVAL_LOGO_PLANTED, by
# tests/wine/zip-window-test.sh).
scratch=$(mktemp -d) || fail "no temporary folder"
trap 'xvfb_stop; rm -rf "$scratch"' EXIT
if [ "${KESTRIVAL_LOGO_PLANTED:-}" = "$FAULT" ]; then
  folder=$PWD
else
  folder=$scratch
  mkdir "$folder/res"
  cp res/* "$folder/res/" || fail "no art in $PWD/res"
  plant_logo "$FAULT" res "$folder/res/logo.png" || fail "cannot plant the fault $FAULT"
fi
errors="$scratch/stderr.txt"

xvfb_start || fail "no virtual display"
game_start "$folder" "$GAME" 2>"$errors" || fail "the game window did not appear"
# A few frames in, so the window shows the title and not an undrawn window.
for _ in 1 2 3; do
  shoot title || fail "no screenshot"
  sleep 0.3
done
! grep -q 'cannot load' "$errors" || fail "the game did not load the planted logo: $(cat "$errors")"
verdict=$(logo_fault_caught "$LAST_SHOT") || fail "the planted logo ($FAULT) was not caught: $verdict"
echo "planted logo ($FAULT): $verdict"
