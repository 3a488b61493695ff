# Steps per second of the playing field, read from the screen: a held
# movement key moves the player 10 pixels per step, so the speed of its
# hitbox outline (H on) across the window, in pixels per second, is ten
# times the step rate. Works on any build of the game, since nothing but
# screenshots is used. bench/measure-real --wine takes it; no test does: the
# timed tests under Wine count the game's own presents (tests/wine/).
#
# Source after tests/support/xvfb.sh, with the game on the playing field,
# the outlines shown and the pointer in the window.
#
#   step_rate_legs N DIR   holds D, then A, N times in all, each until the
#                          player stops at the edge; prints one speed (pixels
#                          per second) per leg, from a straight line fitted to
#                          the outline's x against the time of each screenshot
#                          (a leg spoilt by an opponent over the outline or a
#                          game over prints nothing)
#
# Each screenshot's time is the middle of the grab; a frame is up to a period
# old when grabbed, which shifts every point alike and leaves the slope.

STEP_RATE_TOP=60 # the hitbox's top row on the player's starting row

# step_rate_grab KEY DIR: grabs the window while KEY is held, until the
# player has stood still for a few grabs; writes DIR/times.
step_rate_grab() {
  local key=$1 dir=$2 i=0 start
  mkdir -p "$dir"
  : >"$dir/times"
  xdotool keydown "$key"
  start=$EPOCHREALTIME
  while :; do
    local before=$EPOCHREALTIME
    game_shot "$dir/$(printf '%03d' $i).ppm" || break
    local after=$EPOCHREALTIME
    echo "$i $before $after" >>"$dir/times"
    i=$((i + 1))
    # About 1 s crosses the field; give it 1.6 s.
    awk -v s="$start" -v n="$after" 'BEGIN { exit !(n - s > 1.6) }' && break
  done
  xdotool keyup "$key"
}

# step_rate_fit DIR: prints the fitted speed in pixels per second, from the
# grabs in which the player was moving (not at either end where it stands).
step_rate_fit() {
  local dir=$1 n t0 t1 x
  while read -r n t0 t1; do
    x=$(red_outline_x "$dir/$(printf '%03d' "$n").ppm" $STEP_RATE_TOP 40 56) || continue
    echo "$t0 $t1 $x"
  done <"$dir/times" >"$dir/points"
  awk '
    NR == 1 { origin = $1 }
    { t[NR] = ($1 + $2) / 2 - origin; x[NR] = $3; n = NR }
    END {
      if (n < 3) exit 1
      first = x[1]; last = x[n]
      for (i = 1; i <= n; i++) {
        if (x[i] == first || x[i] == last) continue
        m++; st += t[i]; sx += x[i]; stt += t[i] * t[i]; stx += t[i] * x[i]
      }
      if (m < 8) exit 1
      slope = (m * stx - st * sx) / (m * stt - st * st)
      printf "%.1f\n", slope < 0 ? -slope : slope
    }' "$dir/points"
}

step_rate_legs() {
  local legs=$1 dir=$2 leg key
  # All the grabbing first: while the screenshots are read, opponents go on
  # crossing the field, and a player standing still is soon hit.
  for leg in $(seq "$legs"); do
    key=d
    [ $((leg % 2)) -eq 0 ] && key=a
    step_rate_grab "$key" "$dir/leg$leg"
  done
  for leg in $(seq "$legs"); do
    step_rate_fit "$dir/leg$leg" || echo "wine-step-rate.sh: leg $leg had too few moving grabs" >&2
  done
}
