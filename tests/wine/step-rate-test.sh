#!/usr/bin/env bash
# A held movement key moves the player 10 pixels per step at 60 steps a
# second: its outline crosses the field at 600 pixels a second, within 2%.
#
# step-rate-test.sh GAME SHOTS   (run from the folder that holds res/)
set -u
GAME=$1
SHOTS=$2
source "$(dirname "$0")/../desktop/window_test.sh"
source "$(dirname "$0")/step-rate.sh"

start_on_title
click_window
retry 10 field_shown || fail "a click did not start the playing field"
press h
retry 10 find_player_outline || fail "no outline after H"

speeds=$(step_rate_legs 2 "$SHOTS/legs")
[ -n "$speeds" ] || fail "no leg across the field could be measured"
for speed in $speeds; do
  echo "the player crossed the field at $speed pixels a second"
  awk -v v="$speed" 'BEGIN { exit !(v >= 588 && v <= 612) }' ||
    fail "$speed pixels a second is $(awk -v v="$speed" 'BEGIN { printf "%.1f", v / 10 }') steps a second, not 60 within 2%"
done
echo "steps a second on the field: $(echo "$speeds" | awk '{ printf "%s%.2f", (NR > 1 ? " " : ""), $1 / 10 }')"
