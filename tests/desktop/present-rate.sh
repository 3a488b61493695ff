#!/usr/bin/env bash
# Holding D, then A, on the playing field: the game takes the steps a second
# it promises (KESTRIVAL_FRAME_RATE, the tests' own rate, which the build
# hands on from tests/support/PromisedRate.cmake), within 1%, and each step moves the player 10 pixels. The steps are counted
# inside the game by the present counter of tests/support/ (one present per step on
# the field), over a few seconds while D is held, on the game's own clock:
# the time of each present counted. A compositor shows the game's frames on
# its own repaint clock, late by a drifting part of a frame and now and then
# doubled or dropped, so screenshots here only tell how far the player went
# between two counts, never how fast.
#
# The machine can take steps away from the game, never add any, so the
# verdict on the rate is:
# - within the bounds: passed, whatever the machine did;
# - faster: failed, always;
# - a present gap of more than two periods, a hitch a player sees: failed,
#   unless the frame path waited for a CPU (or the host of a virtual
#   machine took it) at least as long as the hitches held the game;
# - slower: skipped (status 77), with the figures, only when the stalls read
#   from the game's present times account for the steps missing (the pacer
#   makes up the passes a short stall held up, so only what it could not
#   make up counts) and those waits cover the time those steps take;
#   otherwise failed.
# The frame path's waits are what held a frame: the game's main thread's
# (it steps, draws and presents there) over the window, and those of the
# game's other threads, the display server, the compositor and under Wine
# the Wine server only inside the game's presents, where the game waited on
# them; the present counter counts them (KESTRIVAL_WAIT_PIDS names the
# servers), and tests/support/cpu-wait.sh adds the time the host took. A
# server's waits between the game's frames, when the game sleeps, held none.
# The reading and the verdict are tests/support/StepRate.cpp's.
# A wrong step fails, always; the leg that weighs it takes screenshots of its
# own, so it is skipped only when those kept the game waiting.
#
# present-rate.sh GAME COUNTER SHOTS   (run from the folder that holds res/)
#
# COUNTER is libkestrival_present_counter.so, preloaded into the game. Under
# Wine, where a preload does not reach a Windows program, it is the stand-in
# SDL2.dll of tests/wine/PresentCounterDll.cpp, already beside the game's exe
# (tests/wine/zip-window-test.sh puts it there): it writes a line per
# present, which count_presents reads instead of asking for one. The
# reading's line "slowed into the bounds: ..." is what
# tests/support/expect-fail.sh reads of a planted copy that was not caught.
set -u
GAME=$1
COUNTER=$2
SHOTS=$3
source "$(dirname "$0")/../support/window-test.sh"
source "$(dirname "$0")/../support/cpu-wait.sh"
PRESENT_LOG=$SHOTS/presents.log
# One "N T B" line per present: the Wine stand-in's log, or the preload's.
PRESENT_TIMES=$SHOTS/present-times.log
RATE=${KESTRIVAL_FRAME_RATE:-}
[[ $RATE =~ ^[0-9]+$ ]] || fail "KESTRIVAL_FRAME_RATE names no rate (the build sets it)"
# The one step-rate reading, kestrival_step_rate (tests/support/StepRate.cmake).
STEP_RATE=${KESTRIVAL_STEP_RATE:-}
[ -x "$STEP_RATE" ] || fail "KESTRIVAL_STEP_RATE names no step-rate reading (the build sets it)"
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

# The stand-in DLL's log: "N T B [WAITS...]" per present, the last whole line counts. Its
# clock is the game's, and it runs on while the game presents, so it stands
# for the counter's monotonic stamp too.
count_logged_presents() {
  local line i
  for i in $(seq 500); do
    line=$(tail -n 1 "$PRESENT_LOG" 2>/dev/null)
    if [[ $line =~ ^([0-9]+)\ ([0-9]+)(\ -?[0-9]+)*$ ]] && [ "$(tail -c 1 "$PRESENT_LOG")" = "" ]; then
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
[ "$COUNTER_KIND" = wine ] && PRESENT_TIMES=$PRESENT_LOG

xvfb_start -ardelay 10000 || fail "no virtual display"
# The servers a present waits on, whose waits inside the game's presents
# the counter counts: the display server, the compositor, and under Wine the
# Wine server of the test's prefix (started before the game).
WAIT_PIDS="$XVFB_PID ${WESTON_PID:-}"
if [ "$COUNTER_KIND" = wine ]; then
  server=""
  for pid in $(wine_processes "${WINEPREFIX:-$HOME/.wine}"); do
    [[ $(cat "/proc/$pid/comm" 2>/dev/null) != wineserver* ]] || server=$pid
  done
  [ -n "$server" ] || fail "no Wine server runs for the prefix ${WINEPREFIX:-}"
  WAIT_PIDS+=" $server"
  # A Windows path: Wine shows the Linux root as drive Z:.
  game_start "$PWD" env KESTRIVAL_PRESENT_LOG="Z:${PRESENT_LOG//\//\\}" \
    KESTRIVAL_WAIT_PIDS="$WAIT_PIDS" "$GAME" ||
    fail "the game window did not appear"
else
  game_start "$PWD" env LD_PRELOAD="$COUNTER" KESTRIVAL_PRESENT_LOG="$PRESENT_LOG" \
    KESTRIVAL_PRESENT_TIMES="$PRESENT_TIMES" KESTRIVAL_WAIT_PIDS="$WAIT_PIDS" "$GAME" ||
    fail "the game window did not appear"
fi
# The process whose waits for a CPU are read: the game's own, which under
# Wine the stand-in DLL names.
TIMED_PID=$GAME_PID
if [ "$COUNTER_KIND" = wine ]; then
  TIMED_PID=$(sed -n 's/^unix_pid=\([0-9]*\)\r\{0,1\}$/\1/p' "$PRESENT_LOG" 2>/dev/null)
  [ -n "$TIMED_PID" ] || fail "the present counter named no process ($PRESENT_LOG)"
fi
# And every process a present waits for: the display server and the
# compositor, and under Wine the Wine server, Wine's desktop and the other
# Wine processes of the prefix.
# Wine starts and ends processes of its own as it goes: they are looked up
# as each window starts.
timed_pids() {
  TIMED_PIDS=("$TIMED_PID" "$XVFB_PID" ${WESTON_PID:-})
  [ "$COUNTER_KIND" = wine ] || return 0
  local pid
  for pid in $(wine_processes "${WINEPREFIX:-$HOME/.wine}"); do
    [ "$pid" = "$TIMED_PID" ] || TIMED_PIDS+=("$pid")
  done
}
retry 10 title_shown || fail "the title screen did not appear: $TITLE_PROBLEM"
click_window
retry 10 field_lit || fail "a click did not start the playing field"
press h
retry 10 find_player_outline || fail "no outline after H"

# D held from the start of the field: the player crosses it (about a
# second) and stands at the right edge, and the steps go on. They are
# counted with nothing of the test's own at work beside the game, before
# the opponents' hits can end the game; then a screenshot shows that the
# field lasted the window, since the game-over screen keeps its own pace.
timed_pids
game_key keydown d
sleep 0.2
count_presents || fail "the present counter did not answer"
first=$COUNT first_ns=$PRESENT_NS first_host=$EPOCHREALTIME
cpu_wait_start "${TIMED_PIDS[@]}" || fail "cannot read how long the game waited for a CPU"
sleep "$HELD_SECONDS"
count_presents || fail "the present counter did not answer"
last=$COUNT last_ns=$PRESENT_NS last_host=$EPOCHREALTIME
cpu_wait_measure "while the steps were counted" ||
  [ $? -eq 1 ] || fail "cannot read how long the game waited for a CPU"
game_key keyup d
field_lit || fail "the field did not last the counted window (three hits ended the game?)"
# Each process's waits over the whole window, for the log: the reading
# counts of them only what held a frame.
echo "$CPU_WAIT_FIGURES"
printf '  %s\n' "${CPU_WAIT_EACH%$'\n'}" | head -n 12

# Every present between the first and the last counted; a line is written
# as the present is made, so the last is there by the time it was counted.
# The game's clock against the machine's, over the same window (the counts
# are read within a few milliseconds of their presents): under Wine the
# game's clock is Wine's.
echo "its clock ran $(awk -v ns=$((last_ns - first_ns)) -v a="$first_host" -v b="$last_host" \
  'BEGIN { printf "%.3f s while the machine'"'"'s ran %.3f s", ns / 1e9, b - a }') with D held"
# The reading and its verdict (tests/support/StepRate.cpp): its figures, its
# last line the verdict's; status 0 within the bounds, 1 a fail, 77 what the
# machine explains, skipped only once the step has been weighed below.
in_ms() { awk -v d="$1" 'BEGIN { printf "%.1f", d / 1e6 }'; }
reading=$("$STEP_RATE" desktop "$PRESENT_TIMES" "$RATE" "$first" "$last" \
  "$(in_ms "$CPU_WAIT_STOLEN_NS")" "on the field")
rate_status=$?
sed '$d' <<<"$reading"
rate_line=$(tail -n 1 <<<"$reading")
case $rate_status in
  0 | 77) ;;
  1) fail "$rate_line" ;;
  *) fail "the step-rate reading failed: $rate_line" ;;
esac
# Then A: while the player crosses the field back (about a second),
# screenshots each between two counts: "presents before, presents after,
# file".
timed_pids
game_key keydown a
count_presents || fail "the present counter did not answer"
start_ns=$COUNT_NS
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
game_key keyup a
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
# Between any two screenshots the player moved whole steps, whatever the
# machine did to the counts and the screenshots' lag: a multiple of the step.
read -r odd_from odd_to odd_shot < <(awk 'NR > 1 && (x - $3) % 10 != 0 { print x, $3, $4; exit } { x = $3 }' "$SHOTS/leg/moving")
[ -z "${odd_from:-}" ] ||
  fail "the player moved $((odd_from - odd_to)) pixels between two screenshots: not 10 pixels a step ($odd_shot)"
read -r a_before a_after a_x a_shot <"$SHOTS/leg/moving"
read -r b_before b_after b_x b_shot < <(tail -n 1 "$SHOTS/leg/moving")
LAST_SHOT=$b_shot
least=$((b_before - a_after - SHOWN_LAG))
most=$((b_after - a_before + SHOWN_LAG))
# Too short a span is the test's own screenshots being slow, not a step of
# the game's: a wrong step between any two of them has failed above. It is
# skipped with what each screenshot held the game up.
if [ "$least" -lt 20 ]; then
  shots=$(awk '{ n++; d = $2 - $1; if (n == 1 || d < lo) lo = d; if (d > hi) hi = d }
    END { printf "%d screenshots while the player crossed, each %d to %d presents long", n, lo, hi }' "$SHOTS/leg/grabs")
  echo "skipped: the test's screenshots were too slow to weigh a step: $shots, so the moving ones span $least steps (20 needed)"
  exit 77
fi
moved=$((a_x - b_x))
[ $((moved % 10)) -eq 0 ] && [ $((moved / 10)) -ge "$least" ] && [ $((moved / 10)) -le "$most" ] ||
  step_fault "the player moved $moved pixels while the game took $least to $most steps: not 10 pixels a step ($a_shot)"
echo "the player moved $moved pixels in $least to $most steps: $(awk -v m=$moved -v a=$least -v b=$most 'BEGIN { printf "%.2f to %.2f", m / b, m / a }') pixels a step"

# A rate the machine explains is skipped only now, once the step, which
# never depends on the machine, has been weighed.
if [ "$rate_status" -eq 77 ]; then
  echo "skipped: $rate_line"
  exit 77
fi
echo "$rate_line"
