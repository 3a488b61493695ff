# Wine prefixes for the Windows tests: each run makes its own in a scratch
# folder, never in the home folder. Source this file.
#
#   wine_prefix_make DIR   makes a new 64-bit prefix in DIR and waits until its
#                          Wine server has ended (10 to 25 s, about 700 MB)
#   wine_end DIR           ends the Wine server of the prefix in DIR and every
#                          program still running in it
#
# The window tests and the unit tests use different prefixes: Wine's desktop
# process keeps the display of the program that started it, and the unit
# tests run with none.

wine_prefix_make() {
  local dir=$1
  [ ! -e "$dir" ] || { echo "wine.sh: $dir exists already" >&2; return 1; }
  command -v wine >/dev/null || { echo "wine.sh: wine is not installed (scripts/setup-deps windows)" >&2; return 1; }
  env -u DISPLAY -u WAYLAND_DISPLAY WINEPREFIX="$dir" WINEARCH=win64 WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree=d;mshtml=d;winemenubuilder.exe=d" wineboot -i >/dev/null 2>&1 || true
  # The registry is written when the Wine server ends.
  WINEPREFIX="$dir" wineserver -w
  [ -e "$dir/system.reg" ] || { echo "wine.sh: wineboot made no prefix in $dir" >&2; return 1; }
}

wine_end() {
  [ -e "$1/system.reg" ] || return 0
  WINEPREFIX="$1" wineserver -k 2>/dev/null || true
  WINEPREFIX="$1" wineserver -w 2>/dev/null || true
}
