# The helpers of xvfb.sh on native Wayland: the game is a client of weston,
# which runs with its x11 backend as the only client of a private Xvfb, so
# xdotool's input reaches the game through weston and the Xvfb's screen is
# weston's output. Source this after xvfb.sh; it replaces the functions that
# know about windows, and adds:
#
#   xvfb_start [Xvfb options...]  starts Xvfb and weston on it, exports
#                                 WAYLAND_DISPLAY and XDG_RUNTIME_DIR (a
#                                 session folder of its own)
#   weston_stop                   ends weston as a session ends, waits for it
#   xvfb_stop                     ends the game, weston and the display
#
# The game starts with DISPLAY unset, as on a desktop without Xwayland, so
# SDL picks Wayland by itself. Its stderr goes to GAME_ERRORS (by default a
# file in the session folder). Keys go through the X server's test
# extension to weston, which hands them to the focused window; pointer
# positions are the game window's, as in xvfb.sh.
#
# weston places a new window where it likes and the frame libdecor draws
# around it is the plugin's business, so game_start finds the 700 x 500
# picture on the screen: its bottom right corner is the bottom right corner
# of the black pixels (the title screen is black to its corners; weston's
# background is blue and a frame's shadow only darkens it).

WESTON_PID=""
WESTON_RUNTIME=""
GAME_X=""
GAME_Y=""
GAME_WIDTH=700
GAME_HEIGHT=500
WESTON_BACKGROUND="0 48 96" # R G B

eval "$(declare -f xvfb_start | sed '1s/^xvfb_start/x11_start/')"
eval "$(declare -f xvfb_stop | sed '1s/^xvfb_stop/x11_stop/')"

xvfb_start() {
  x11_start "$@" || return 1
  WESTON_RUNTIME=$(mktemp -d) || return 1
  chmod 700 "$WESTON_RUNTIME"
  # Nothing of the player's own weston.ini; no panel, no animations, no
  # screen blanking, and no key repeats, as on the X tests' display.
  cat >"$WESTON_RUNTIME/weston.ini" <<INI
[core]
idle-time=0

[shell]
background-color=0xff$(printf '%02x%02x%02x' $WESTON_BACKGROUND)
panel-position=none
animation=none
close-animation=none
startup-animation=none
focus-animation=none
locking=false

[keyboard]
repeat-rate=0

[input-method]
path=
INI
  export XDG_RUNTIME_DIR=$WESTON_RUNTIME
  export WAYLAND_DISPLAY=kestrival-test
  local size
  size=$(xdotool getdisplaygeometry | tr ' ' x)
  weston --backend=x11-backend.so --use-pixman --socket="$WAYLAND_DISPLAY" \
    --width="${size%x*}" --height="${size#*x}" --config="$WESTON_RUNTIME/weston.ini" \
    >"$WESTON_RUNTIME/weston.log" 2>&1 &
  WESTON_PID=$!
  GAME_ERRORS=${GAME_ERRORS:-$WESTON_RUNTIME/game-stderr.txt}
  if wait_alive "$WESTON_PID" 200 weston_ready "${size%x*}"; then
    # weston's pointer follows the X pointer's moves from where it was.
    xdotool mousemove 0 0
    return 0
  fi
  echo "weston.sh: weston did not start; its log:" >&2
  sed 's/^/  /' "$WESTON_RUNTIME/weston.log" >&2
  return 1
}

# WIDTH of the screen: ready once its socket is there and the desktop's
# background is drawn to the corner (the top right one: weston's pointer
# starts elsewhere and goes to the top left).
weston_ready() {
  [ -S "$WESTON_RUNTIME/$WAYLAND_DISPLAY" ] &&
    [ "$(import -window root -crop "1x1+$(($1 - 1))+0" +repage -depth 8 txt:- 2>/dev/null |
      sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\1 \2 \3/p')" = "$WESTON_BACKGROUND" ]
}

# The bottom right corner of the pure black pixels on the screen, as the
# window's top left; fails while there is no black area of the game's size.
weston_find_game() {
  local box w h x y
  box=$(import -window root miff:- 2>/dev/null |
    convert - -fill white +opaque black -format '%@' info: 2>/dev/null) || return 1
  [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
  w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]} x=${BASH_REMATCH[3]} y=${BASH_REMATCH[4]}
  [ "$w" -ge "$GAME_WIDTH" ] && [ "$h" -ge "$GAME_HEIGHT" ] || return 1
  GAME_X=$((x + w - GAME_WIDTH))
  GAME_Y=$((y + h - GAME_HEIGHT))
}

game_start() {
  local dir=$1
  shift
  [ $# -gt 0 ] || set -- ./kestrival
  (cd "$dir" && exec env -u DISPLAY "$@" 2>>"$GAME_ERRORS") &
  GAME_PID=$!
  GAME_WINDOW=""
  if wait_alive "$GAME_PID" 200 weston_find_game; then
    GAME_WINDOW="wayland"
    sleep 0.3
    return 0
  fi
  echo "weston.sh: no window of the game's size appeared" >&2
  return 1
}

game_shot() {
  import -window root -crop "${GAME_WIDTH}x${GAME_HEIGHT}+${GAME_X}+${GAME_Y}" +repage "$1"
}

game_pointer() {
  local x=$1 y=$2
  shift 2
  xdotool mousemove $((GAME_X + x)) $((GAME_Y + y)) "$@"
}

game_key() {
  xdotool "$1" "$2"
}

game_close() {
  echo "weston.sh: closing through the title bar is not driven here" >&2
  return 1
}

weston_stop() {
  if [ -n "$WESTON_PID" ]; then
    kill "$WESTON_PID" 2>/dev/null || true
    wait "$WESTON_PID" 2>/dev/null || true
  fi
  WESTON_PID=""
}

xvfb_stop() {
  # The game first, then its compositor, then the display weston draws on.
  local xvfb=$XVFB_PID
  XVFB_PID=""
  x11_stop
  weston_stop
  XVFB_PID=$xvfb
  x11_stop
  [ -z "$WESTON_RUNTIME" ] || rm -rf "$WESTON_RUNTIME"
  WESTON_RUNTIME=""
}
