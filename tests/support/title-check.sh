# The one check that a screenshot shows a screen of the game, for every test
# that looks for one: the window tests (X11, Wayland, Wine) and the package
# tests. Each compares the screenshot pixel for pixel with the frame the
# build's own screen draws for the same state on a software renderer, from
# the build's own res/ (kestrival_frame_check, tests/support/frames/): a game
# started from a copy with other art fails. The tests' CMake files set
#
#   KESTRIVAL_FRAME_CHECK      the checker, a command (under Wine: wine and
#                              the checker built for Windows)
#   KESTRIVAL_FRAME_REFERENCE  the folder whose res/ the reference is drawn from
#
#   title_check FILE [without-prompt]
#
# succeeds when FILE is the 700 x 500 title screen: the logo and the prompt
# "Click to Start" exactly, the prompt in white or a colour the title may draw
# from rand (each of red, green and blue 55 to 254), the pointer's circle
# wherever the mouse last was, and nothing else lit. With without-prompt the
# prompt is left out (the font could not be loaded). Otherwise it fails, and
# TITLE_PROBLEM says why. Either way FRAME_RESULT holds the checker's line.
TITLE_PROBLEM=""
FRAME_RESULT=""

# frame_check FILE SCREEN ARGS...: the checker's verdict, its line in
# FRAME_RESULT.
frame_check() {
  local out status
  if [ -z "${KESTRIVAL_FRAME_CHECK:-}" ] || [ -z "${KESTRIVAL_FRAME_REFERENCE:-}" ]; then
    FRAME_RESULT="KESTRIVAL_FRAME_CHECK and KESTRIVAL_FRAME_REFERENCE are not set"
    return 1
  fi
  # shellcheck disable=SC2086 # the checker may be a command with its runner
  out=$($KESTRIVAL_FRAME_CHECK "$KESTRIVAL_FRAME_REFERENCE" "$@" 2>&1)
  status=$?
  # A Windows build ends its lines with CR LF.
  out=$(printf '%s\n' "$out" | tr -d '\r' | grep '^frame check: ' | tail -n 1)
  FRAME_RESULT=${out#frame check: }
  [ -n "$FRAME_RESULT" ] || FRAME_RESULT="the checker said nothing (status $status)"
  return "$status"
}

title_check() {
  local file=$1 prompt=${2:-with-prompt}
  local args=()
  [ "$prompt" = with-prompt ] || args=(without-prompt)
  if frame_check "$file" title "${args[@]}"; then
    TITLE_PROBLEM=""
    return 0
  fi
  TITLE_PROBLEM=$FRAME_RESULT
  return 1
}
