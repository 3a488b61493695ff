#!/usr/bin/env bash
# Holding D on the playing field: the game takes 60 steps a second, within
# 1%, and each step moves the player 10 pixels. The steps are counted inside
# the game by the present counter of tests/support/ (one present per step on the
# field), over a few seconds while D is held, on the game's own clock: the
# time of the first and the last present counted. A compositor shows the
# game's frames on its own repaint clock, late by a drifting part of a frame
# and now and then doubled or dropped, so screenshots here only tell how far
# the player went between two counts, never how fast. When the machine kept
# the game waiting for a CPU over the counted seconds, the test is skipped
# with the figures (tests/support/cpu-wait.sh).
#
# present-rate.sh GAME COUNTER SHOTS   (run from the folder that holds res/)
#
# COUNTER is libkestrival_present_counter.so, preloaded into the game. Under
# Wine, where a preload does not reach a Windows program, it is the stand-in
# SDL2.dll of tests/wine/PresentCounterDll.cpp, already beside the game's exe
# (tests/wine/zip-window-test.sh puts it there): it writes a line per
# present, which count_presents reads instead of asking for one.
set -u
GAME=$1
COUNTER=$2
SHOTS=$3
source "$(dirname "$0")/../support/window-test.sh"
source "$(dirname "$0")/../support/cpu-wait.sh"
PRESENT_LOG=$SHOTS/presents.log
HELD_SECONDS=3
# How many frames a screenshot may lag the present that drew it: the
# compositor's repaint waits up to a frame, and its copy to the screen one more.
SHOWN_LAG=2

# count_presents: asks the counter for a line and waits for it; leaves the
# presents so far in COUNT, the game's clock at the last of them in
# PRESENT_NS and the counter's monotonic stamp in COUNT_NS.
count_presents() {
  if [ "$COUNTER_KIND" = wine ]; then
    count_logged_presents
    return
  fi
  local before="" after="" i
  [ -f "$PRESENT_LOG" ] && read -r before <"$PRESENT_LOG"
  kill -USR1 "$GAME_PID" 2>/dev/null || return 1
  for i in $(seq 500); do
    [ -f "$PRESENT_LOG" ] && read -r after <"$PRESENT_LOG"
    [ -n "$after" ] && [ "$after" != "$before" ] && break
    sleep 0.002
  done
  [[ $after =~ ^presents=([0-9]+)\ .*\ last_present_ns=([0-9]+)\ .*\ now_mono_ns=([0-9]+)$ ]] || return 1
  [ "$after" != "$before" ] || return 1
  COUNT=${BASH_REMATCH[1]}
  PRESENT_NS=${BASH_REMATCH[2]}
  COUNT_NS=${BASH_REMATCH[3]}
}

# The stand-in DLL's log: "N T" per present, the last whole line counts. Its
# clock is the game's, and it runs on while the game presents, so it stands
# for the counter's monotonic stamp too.
count_logged_presents() {
  local line i
  for i in $(seq 500); do
    line=$(tail -n 1 "$PRESENT_LOG" 2>/dev/null)
    if [[ $line =~ ^([0-9]+)\ ([0-9]+)$ ]] && [ "$(tail -c 1 "$PRESENT_LOG")" = "" ]; then
      COUNT=${BASH_REMATCH[1]}
      PRESENT_NS=${BASH_REMATCH[2]}
      COUNT_NS=$PRESENT_NS
      return 0
    fi
    sleep 0.002
  done
  return 1
}

# Without the counter the game would die of the first count's signal.
[ -r "$COUNTER" ] || fail "no present counter at $COUNTER (build its target, kestrival_present_counter)"
COUNTER_KIND=preload
[[ $COUNTER == *.dll ]] && COUNTER_KIND=wine

xvfb_start -ardelay 10000 || fail "no virtual display"
if [ "$COUNTER_KIND" = wine ]; then
  # A Windows path: Wine shows the Linux root as drive Z:.
  game_start "$PWD" env KESTRIVAL_PRESENT_LOG="Z:${PRESENT_LOG//\//\\}" "$GAME" ||
    fail "the game window did not appear"
else
  game_start "$PWD" env LD_PRELOAD="$COUNTER" KESTRIVAL_PRESENT_LOG="$PRESENT_LOG" "$GAME" ||
    fail "the game window did not appear"
fi
# The process whose waits for a CPU are read: the game's own, which under
# Wine the stand-in DLL names.
TIMED_PID=$GAME_PID
if [ "$COUNTER_KIND" = wine ]; then
  TIMED_PID=$(sed -n 's/^unix_pid=\([0-9]*\)\r\{0,1\}$/\1/p' "$PRESENT_LOG" 2>/dev/null)
  [ -n "$TIMED_PID" ] || fail "the present counter named no process ($PRESENT_LOG)"
fi
# And the display server and compositor, which every present waits for.
TIMED_PIDS=("$TIMED_PID" "$XVFB_PID" ${WESTON_PID:-})
retry 10 title_shown || fail "the title screen did not appear: $TITLE_PROBLEM"
click_window
retry 10 field_shown || fail "a click did not start the playing field"
press h
retry 10 find_player_outline || fail "no outline after H"

game_key keydown d
count_presents || fail "the present counter did not answer"
start_ns=$COUNT_NS
# While the player crosses the field (about a second), screenshots each
# between two counts: "presents before, presents after, file".
mkdir -p "$SHOTS/leg"
: >"$SHOTS/leg/grabs"
cpu_wait_start "${TIMED_PIDS[@]}" || fail "cannot read how long the game waited for a CPU"
i=0
while [ $((COUNT_NS - start_ns)) -lt 1600000000 ]; do
  count_presents || fail "the present counter did not answer"
  before=$COUNT
  shot=$SHOTS/leg/$(printf '%03d' $i).png
  game_shot "$shot" || fail "no screenshot of the field"
  count_presents || fail "the present counter did not answer"
  echo "$before $COUNT $shot" >>"$SHOTS/leg/grabs"
  i=$((i + 1))
done
# The test's own screenshots keep the game and its display waking here, so
# the waits of this leg decide only a step that came out wrong, and the game
# is allowed what its display server is: a wrong step is on the machine's
# account when it kept them waiting longer.
leg_waited=0
CPU_WAIT_LIMIT=$CPU_WAIT_SERVER_LIMIT cpu_wait_measure "while the player crossed the field" && leg_waited=1
echo "$CPU_WAIT_FIGURES"
step_fault() {
  [ "$leg_waited" -eq 0 ] || cpu_wait_skip
  fail "$@"
}
# The step's length: from the first to the last screenshot in which the
# player was moving (not yet at either end), as many 10-pixel steps as the
# counter counted between the two, give or take the screen's lag.
while read -r before after shot; do
  x=$(red_outline_x "$shot" $PLAYER_HITBOX_TOP 40 56) && echo "$before $after $x $shot"
done <"$SHOTS/leg/grabs" >"$SHOTS/leg/points"
read -r from_x to_x < <(awk 'NR == 1 { f = $3 } { l = $3 } END { print f, l }' "$SHOTS/leg/points")
awk -v f="${from_x:-}" -v l="${to_x:-}" '$3 != f && $3 != l' "$SHOTS/leg/points" >"$SHOTS/leg/moving"
[ "$(wc -l <"$SHOTS/leg/moving")" -ge 2 ] ||
  step_fault "fewer than two screenshots caught the player moving ($SHOTS/leg/points)"
read -r a_before a_after a_x a_shot <"$SHOTS/leg/moving"
read -r b_before b_after b_x b_shot < <(tail -n 1 "$SHOTS/leg/moving")
LAST_SHOT=$b_shot
least=$((b_before - a_after - SHOWN_LAG))
most=$((b_after - a_before + SHOWN_LAG))
[ "$least" -ge 20 ] || step_fault "the moving screenshots span too few steps ($least) to weigh a step"
moved=$((b_x - a_x))
[ $((moved % 10)) -eq 0 ] && [ $((moved / 10)) -ge "$least" ] && [ $((moved / 10)) -le "$most" ] ||
  step_fault "the player moved $moved pixels while the game took $least to $most steps: not 10 pixels a step ($a_shot)"
echo "the player moved $moved pixels in $least to $most steps: $(awk -v m=$moved -v a=$least -v b=$most 'BEGIN { printf "%.2f to %.2f", m / b, m / a }') pixels a step"

# Then the player stands at the edge, D still held, and the steps go on:
# they are counted with nothing of the test's own at work beside the game.
count_presents || fail "the present counter did not answer"
first=$COUNT first_ns=$PRESENT_NS
cpu_wait_start "${TIMED_PIDS[@]}" || fail "cannot read how long the game waited for a CPU"
sleep "$HELD_SECONDS"
count_presents || fail "the present counter did not answer"
last=$COUNT last_ns=$PRESENT_NS
cpu_wait_check "while the steps were counted" || fail "cannot read how long the game waited for a CPU"
game_key keyup d

# Whole intervals between the first and the last present counted.
rate=$(awk -v p=$((last - first)) -v ns=$((last_ns - first_ns)) 'BEGIN { printf "%.2f", p * 1e9 / ns }')
echo "the game presented $((last - first)) frames in $(awk -v ns=$((last_ns - first_ns)) 'BEGIN { printf "%.3f", ns / 1e9 }') s of its clock with D held"
awk -v r="$rate" 'BEGIN { exit !(r >= 59.4 && r <= 60.6) }' ||
  fail "$rate steps a second on the field, not 60 within 1%"

echo "steps a second on the field: $rate"
