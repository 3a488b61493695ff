# What the Windows tests and measurements do with Wine, in one place. Source
# this file; it is plain POSIX sh, as the launchers that source it are
# (tests/support/wine-run, tests/support/wine-test, tests/wine/wine-game).
#
# Wine prefixes: each run makes its own in a scratch folder, never in the
# home folder. The window tests and the unit tests use different prefixes:
# Wine's desktop process keeps the display of the program that started it,
# and the unit tests run with none.
#
#   wine_prefix_make DIR     makes a new 64-bit prefix in DIR and waits until
#                            its Wine server has ended (10 to 25 s, about 700 MB)
#   wine_end DIR             ends the Wine server of the prefix in DIR and
#                            every program still running in it
#   wine_no_display          leaves the caller's shell without a display, as
#                            the unit tests and the prefixes' set-up run
#   wine_exec PROGRAM [ARGS...]
#                            becomes PROGRAM under Wine, in the prefix that
#                            WINEPREFIX names (status 2 when it names none:
#                            never one in the home folder)
#   wine_run PROGRAM [ARGS...]          the same, as a command that returns
#   wine_run_headless PROGRAM [ARGS...] the same with no display
#
# The one retry a test may have of a Wine start that failed before the test
# ran (tests/support/wine-test for the unit tests, tests/wine/wine-game for
# the window tests). A retry is written as "RETRIED <test>: <why>" to
# standard output and to the file KESTRIVAL_WINE_RETRIES (when set), whose
# lines tests/wine/run-tests.sh prints at the end. KESTRIVAL_WINE_RUN names
# a stand-in for wine_exec, for the launchers' own tests.
#
#   wine_retried_before TEST   whether TEST had its one retry in this run
#   wine_retry_said TEST WHY   says and records that TEST is started once more

# No debug messages, no Mono, no Gecko, and no menu entries or file types
# written to the home folder.
wine_quiet() {
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=d;mshtml=d;winemenubuilder.exe=d"
}

wine_no_display() {
  unset DISPLAY WAYLAND_DISPLAY
}

wine_prefix_make() {
  [ ! -e "$1" ] || { echo "wine.sh: $1 exists already" >&2; return 1; }
  command -v wine >/dev/null || { echo "wine.sh: wine is not installed (scripts/setup-deps windows)" >&2; return 1; }
  (wine_no_display && wine_quiet && WINEPREFIX="$1" WINEARCH=win64 wineboot -i) >/dev/null 2>&1 || true
  # The registry is written when the Wine server ends.
  WINEPREFIX="$1" wineserver -w
  [ -e "$1/system.reg" ] || { echo "wine.sh: wineboot made no prefix in $1" >&2; return 1; }
}

wine_end() {
  [ -e "$1/system.reg" ] || return 0
  WINEPREFIX="$1" wineserver -k 2>/dev/null || true
  WINEPREFIX="$1" wineserver -w 2>/dev/null || true
}

wine_exec() {
  if [ -n "${KESTRIVAL_WINE_RUN:-}" ]; then
    exec "$KESTRIVAL_WINE_RUN" "$@"
  fi
  if [ -z "${WINEPREFIX:-}" ] || [ ! -e "$WINEPREFIX/system.reg" ]; then
    echo "wine.sh: WINEPREFIX names no Wine prefix (wine_prefix_make makes one)" >&2
    exit 2
  fi
  wine_quiet
  exec wine "$@"
}

wine_run() {
  (wine_exec "$@")
}

wine_run_headless() {
  (wine_no_display && wine_exec "$@")
}

wine_retried_before() {
  [ -n "${KESTRIVAL_WINE_RETRIES:-}" ] &&
    awk -v line="RETRIED $1: " 'index($0, line) == 1 { found = 1 } END { exit !found }' \
      "$KESTRIVAL_WINE_RETRIES" 2>/dev/null
}

wine_retry_said() {
  echo "RETRIED $1: $2"
  [ -z "${KESTRIVAL_WINE_RETRIES:-}" ] || echo "RETRIED $1: $2" >>"$KESTRIVAL_WINE_RETRIES"
}

# The window checks' frame checker under Wine (tests/support/title-check.sh):
# the checker built for Windows (KESTRIVAL_WINE_FRAME_CHECK) copied into DIR
# beside the DLLs and res/ of the unpacked zip FOLDER, so it draws with the
# Windows build's own libraries and the zip's own art, whatever a test then
# does to the zip's folder. Without KESTRIVAL_WINE_FRAME_CHECK it sets
# nothing, and the checks say so.
wine_frame_check() { # DIR FOLDER
  local dir=$1 folder=$2
  [ -n "${KESTRIVAL_WINE_FRAME_CHECK:-}" ] || return 0
  mkdir -p "$dir" &&
    cp "$KESTRIVAL_WINE_FRAME_CHECK" "$folder"/*.dll "$dir/" &&
    cp -r "$folder/res" "$dir/" || return 1
  export KESTRIVAL_FRAME_CHECK="wine $dir/$(basename "$KESTRIVAL_WINE_FRAME_CHECK")"
  export KESTRIVAL_FRAME_REFERENCE=$dir
}
