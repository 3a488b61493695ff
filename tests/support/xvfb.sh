# Helpers for driving the real game in a virtual X display, as a player would.
# Source this file; every function reports failure through its status, and
# all of them work under `set -euo pipefail` too.
#
#   xvfb_start [Xvfb options...]  starts a display of its own, sets DISPLAY
#   game_start DIR [cmd...]       starts the game (or cmd) in DIR, waits for its window
#                                 (a minute at most, far past a busy machine's start)
#   game_shot FILE                saves a screenshot of the game window
#   game_pointer X Y [ARGS...]    moves the pointer to (X, Y) in the game window,
#                                 then runs xdotool ARGS (e.g. click 1)
#   game_key keydown|keyup|key KEY   a key on the game window
#   game_wm_class                 prints the game window's WM_CLASS as xprop
#                                 gives it: "instance", "class"
#   pixel FILE X Y                prints "R G B" of one pixel of a picture
#   game_wait_exit SECONDS        waits for the game to end, sets GAME_STATUS
#   xvfb_stop                     ends the game (if still running) and the display
#
#   game_close HELPER             asks the window to close as its close button
#                                 does (HELPER: the tests' close_window program)
#   nonblack FILE X Y W H         prints how many pixels of the area are not black
#   red_outline_x FILE Y W H      prints the left x of a red W x H outline whose
#                                 top edge is row Y, if most of it is there
#   retry SECONDS CMD...          runs CMD until it succeeds or time runs out
#   wait_alive PID TRIES CMD...   runs CMD every 50 ms until it succeeds, at most
#                                 TRIES times and while PID runs
#
# Set SDL_FRAMEBUFFER_ACCELERATION=0 in the environment for CPU figures that
# do not depend on a software OpenGL; the game itself sets no hint.

XVFB_PID=""
GAME_PID=""
GAME_WINDOW=""
GAME_STATUS=""

# Fails once the tries are used up or the process has ended, whichever is
# first: a display or game that died is not waited out.
wait_alive() {
  local pid=$1 tries=$2 i
  shift 2
  for i in $(seq "$tries"); do
    "$@" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

display_answers() {
  xdotool getdisplaygeometry >/dev/null 2>&1
}

xvfb_start() {
  # Xvfb picks a free display number itself and writes it to the given file
  # descriptor, so parallel test runs never race for the same one. Without
  # -noreset it resets when its last client leaves, and a game connecting
  # just after the readiness probe below is then now and then turned away.
  local numberFile
  numberFile=$(mktemp) || return 1
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset "$@" 3>"$numberFile" >/dev/null 2>&1 &
  XVFB_PID=$!
  local n=""
  wait_alive "$XVFB_PID" 100 test -s "$numberFile" && n=$(head -n 1 "$numberFile")
  rm -f "$numberFile"
  if [ -z "$n" ]; then
    echo "xvfb.sh: Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":${n}"
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER
  wait_alive "$XVFB_PID" 100 display_answers && return 0
  echo "xvfb.sh: Xvfb did not answer on $DISPLAY" >&2
  return 1
}

game_start() {
  local dir=$1
  shift
  [ $# -gt 0 ] || set -- ./kestrival
  (cd "$dir" && exec "$@") &
  GAME_PID=$!
  GAME_WINDOW=""
  local found deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    found=$(xdotool search --onlyvisible --name '^Kestrival$' 2>/dev/null | head -n 1 || true)
    # SDL may make the window anew when its renderer comes (to present
    # through OpenGL), so a window counts once it is still the one found
    # after a few frames, which also keeps screenshots off an undrawn window.
    if [ -n "$found" ] && [ "$found" = "$GAME_WINDOW" ]; then
      return 0
    fi
    GAME_WINDOW=$found
    kill -0 "$GAME_PID" 2>/dev/null || break
    if [ -n "$found" ]; then
      sleep 0.3
    else
      sleep 0.05
    fi
  done
  echo "xvfb.sh: the game window did not appear" >&2
  return 1
}

# Given a window that no longer exists, import waits for a click to pick
# one; a gone window fails the shot instead.
game_shot() {
  xdotool getwindowname "$GAME_WINDOW" >/dev/null 2>&1 || return 1
  timeout 60 import -window "$GAME_WINDOW" "$1"
}

game_pointer() {
  local x=$1 y=$2
  shift 2
  xdotool mousemove --window "$GAME_WINDOW" "$x" "$y" "$@"
}

game_key() {
  xdotool "$1" --window "$GAME_WINDOW" "$2"
}

game_wm_class() {
  xprop -id "$GAME_WINDOW" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = //p'
}

pixel() {
  convert "$1" -format '%[fx:round(255*p{'"$2,$3"'}.r)] %[fx:round(255*p{'"$2,$3"'}.g)] %[fx:round(255*p{'"$2,$3"'}.b)]\n' info:
}

game_wait_exit() {
  local limit=$1 i
  for i in $(seq $((limit * 20))); do
    if ! kill -0 "$GAME_PID" 2>/dev/null; then
      GAME_STATUS=0
      wait "$GAME_PID" || GAME_STATUS=$?
      GAME_PID=""
      return 0
    fi
    sleep 0.05
  done
  echo "xvfb.sh: the game did not end within ${limit}s" >&2
  return 1
}

game_close() {
  "$1" "$GAME_WINDOW"
}

nonblack() {
  # Pure black becomes black, everything else white; the mean is the share
  # of white pixels.
  convert "$1" -crop "${4}x${5}+${2}+${3}" +repage -fill white +opaque black \
    -format '%[fx:round(mean*w*h)]\n' info:
}

red_outline_x() {
  local file=$1 top=$2 w=$3 h=$4
  # Only the exact outline red counts, so the art's own reds, drawn through
  # a scaled copy, rarely match; a sprite drawn over part of the outline
  # still leaves most of it.
  convert "$file" -crop "x${h}+0+${top}" +repage -fill black +opaque '#FF0000' \
    -depth 8 txt:- |
    awk -F'[,:]' -v w="$w" -v h="$h" '
      /#FF0000/ { red[$1 "," $2] = 1; if ($1 + 1 > width) width = $1 + 1 }
      function edge(x0, y0, dx, dy, n,   k, c) {
        c = 0
        for (k = 0; k < n; k++) if ((x0 + k * dx) "," (y0 + k * dy) in red) c++
        return c / n
      }
      END {
        best = -1; bestScore = 0
        for (x = 0; x + w <= width; x++) {
          t = edge(x, 0, 1, 0, w); b = edge(x, h - 1, 1, 0, w)
          l = edge(x, 0, 0, 1, h); r = edge(x + w - 1, 0, 0, 1, h)
          if (t < 0.5 || b < 0.5 || l < 0.5 || r < 0.5) continue
          score = (t * w + b * w + l * h + r * h) / (2 * (w + h))
          if (score >= 0.75 && score > bestScore) { best = x; bestScore = score }
        }
        if (best < 0) exit 1
        print best
      }'
}

retry() {
  local limit=$1 i
  shift
  for i in $(seq $((limit * 5))); do
    "$@" && return 0
    sleep 0.2
  done
  return 1
}

xvfb_stop() {
  if [ -n "$GAME_PID" ] && kill -0 "$GAME_PID" 2>/dev/null; then
    kill "$GAME_PID" 2>/dev/null || true
    # SDL turns SIGTERM into a quit; a game that hangs anyway is killed.
    local i
    for i in $(seq 50); do
      kill -0 "$GAME_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$GAME_PID" 2>/dev/null || true
    wait "$GAME_PID" 2>/dev/null || true
  fi
  GAME_PID=""
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
  fi
  XVFB_PID=""
}
