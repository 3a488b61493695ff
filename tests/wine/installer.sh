#!/usr/bin/env bash
# The installer under Wine, in a fresh prefix of its own, in the order a
# player or someone who deploys it meets it:
#
#   1. /S installs into %LOCALAPPDATA%\Programs\Kestrival: the zip's files
#      and uninstall.exe and nothing else, the Start-menu shortcut (its
#      target, working folder and icon, read through the shell's own
#      interface), and the entry of the installed apps with each of its
#      values; nothing under HKLM, nothing anywhere else on drive C.
#   2. /S again over it: the same, one entry, one shortcut.
#   3. The uninstaller with /S: files, folder, shortcut and entry gone;
#      then /S into a folder it cannot use (/D= typed with spaces in a
#      shell, /D= on a drive that does not exist) ends with a status that
#      is not 0 and installs nothing.
#   4. /D= into a folder whose name holds spaces and non-ASCII letters; a
#      file the player put at the top and one in res/; /S uninstalls the
#      game and leaves exactly those two files and their folders.
#   5. An older version, with a file this one lacks, then this one over it:
#      no file of the older one left, its version gone from the entry.
#   6. In a virtual display, as a player: the pages passed with the keyboard
#      (each checked by the window's title and kept as a screenshot), another
#      folder typed on the folder page, the game started from the last page;
#      the earlier copy is gone and the new one checked as in 1.
#   7. The game started through its shortcut from another working folder:
#      the title screen, and Escape ends it with status 0.
#
#   installer.sh SETUP ZIP VERSION ICON SHOTS
#
# ICON is the game's .ico, for the older version's installer.
# KESTRIVAL_DESKTOP_READY, KESTRIVAL_SHORTCUT_INFO and KESTRIVAL_REGISTRY_VALUES
# name the cross-built desktop_ready.exe, shortcut_info.exe and
# registry_values.exe. Wine exits 0 even when an
# installer installs nothing, so every step is checked on the files and the
# registry, never on a status alone.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
[ $# -eq 5 ] || { echo "usage: installer.sh SETUP ZIP VERSION ICON SHOTS" >&2; exit 2; }
setup=$1
zip=$2
version=$3
icon=$4
SHOTS=$5
shortcut_info=${KESTRIVAL_SHORTCUT_INFO:?KESTRIVAL_SHORTCUT_INFO names no shortcut_info.exe}
registry_values=${KESTRIVAL_REGISTRY_VALUES:?KESTRIVAL_REGISTRY_VALUES names no registry_values.exe}
: "${KESTRIVAL_DESKTOP_READY:?KESTRIVAL_DESKTOP_READY names no desktop_ready.exe}"
source "$here/../support/wine.sh"
rm -rf "$SHOTS"
mkdir -p "$SHOTS"
source "$here/../support/window-test.sh"
for tool in wine wineserver unzip makensis x86_64-w64-mingw32-objdump; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup-deps windows)"
done
[ -r "$setup" ] || fail "no installer at $setup (scripts/package-windows makes it)"
[ -r "$zip" ] || fail "no zip at $zip (scripts/package-windows makes it)"
# The wrong architecture would install nothing and still exit 0.
x86_64-w64-mingw32-objdump -f "$setup" | grep -q 'file format pei-x86-64' ||
  fail "$(basename "$setup") is not a 64-bit Windows program"

started=$SECONDS
export WINEPREFIX="$SHOTS/prefix"
# Wine names the prefix's user after USER: "player", whoever runs the test,
# so the pages and their screenshots show no name of this machine's.
export USER=player LOGNAME=player
trap 'xvfb_stop; wine_end "$WINEPREFIX"; rm -rf "$WINEPREFIX"' EXIT
wine_prefix_make "$WINEPREFIX" || fail "no Wine prefix"
say_time() { echo "$1 ($((SECONDS - started)) s in)"; }
say_time "a fresh Wine prefix"

# Programs with no display; each step waits until Wine's server has ended,
# so every program of it (an uninstaller's copy of itself too) is done and
# the registry is on disk.
run() {
  wine_run_headless "$@" </dev/null
  wineserver -w
}
# Through dosdevices/c:, the link to drive_c, resolved.
unix_path() {
  realpath -m "$(wine_run_headless winepath -u "$1" </dev/null | tr -d '\r')"
}
drive_c=$(realpath "$WINEPREFIX/drive_c")
appdata=$(wine_run_headless cmd /c 'echo %APPDATA%' </dev/null | tr -d '\r')
localappdata=$(wine_run_headless cmd /c 'echo %LOCALAPPDATA%' </dev/null | tr -d '\r')
wineserver -w
[ -n "$appdata" ] && [ -n "$localappdata" ] || fail "Wine gave no APPDATA or LOCALAPPDATA"
default_dir="$localappdata\\Programs\\Kestrival"
start_menu="$(unix_path "$appdata")/Microsoft/Windows/Start Menu/Programs"
shortcut="$start_menu/Kestrival.lnk"
shortcut_win="$appdata\\Microsoft\\Windows\\Start Menu\\Programs\\Kestrival.lnk"
# The folder above the default one, which per-user installs share, may stay.
programs=$(unix_path "$localappdata\\Programs")
temp=$(unix_path "$(wine_run_headless cmd /c 'echo %TEMP%' </dev/null | tr -d '\r')")
uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrival'

# The installers are started from drive C, as from a download folder.
mkdir -p "$drive_c/downloads"
cp "$setup" "$drive_c/downloads/kestrival-setup.exe"
setup_win='C:\downloads\kestrival-setup.exe'

# What the installer must put in its folder: the zip's files, as unpacked.
unzip -q "$zip" -d "$SHOTS/zip"
payload=$(find "$SHOTS/zip" -mindepth 1 -maxdepth 1 -type d)
[ -e "$payload/kestrival.exe" ] || fail "the zip holds no kestrival.exe in one folder"
# The title the installed game shows is compared with the zip's own.
wine_frame_check "$SHOTS/frame-check" "$payload" || fail "cannot set up the frame checker"

# Everything on drive C before the first install: whatever the installer
# adds must be in its folder or its shortcut; and the machine's registry
# (HKLM, system.reg) must never name the game.
(cd "$drive_c" && find . | LC_ALL=C sort) >"$SHOTS/drive-c-before.txt"
grep -i kestrival "$WINEPREFIX/system.reg" && fail "the fresh prefix's HKLM mentions the game already"

# entry_values [HKCU|HKLM]: the values of the game's entry in the installed
# apps, one "NAME|TYPE|VALUE" a line, sorted; status 3 when there is none.
entry_values() {
  local values status=0
  values=$(wine_run_headless "$registry_values" "${1:-HKCU}" "$uninstall_key" </dev/null) || status=$?
  [ "$status" -eq 0 ] || return "$status"
  tr -d '\r' <<<"$values" | LC_ALL=C sort
}

# check_installed WINDIR VERSION: the game as the installer leaves it in
# WINDIR, and nothing of it elsewhere.
check_installed() {
  local dir_win=$1 want_version=$2 dir
  dir=$(unix_path "$dir_win")
  [ -d "$dir" ] || fail "nothing installed in $dir_win"
  # The zip's files byte for byte, and uninstall.exe; nothing more.
  diff -r --exclude=uninstall.exe "$payload" "$dir" >"$SHOTS/diff.txt" ||
    fail "$dir_win is not the zip's files: $(head -n 5 "$SHOTS/diff.txt")"
  x86_64-w64-mingw32-objdump -f "$dir/uninstall.exe" 2>/dev/null | grep -q 'file format pei-x86-64' ||
    fail "no 64-bit uninstall.exe in $dir_win"

  # One shortcut in the whole Start menu, the player's or everyone's.
  local shortcuts
  shortcuts=$(find "$drive_c" -path '*/Start Menu/*' -iname '*kestrival*' | LC_ALL=C sort)
  [ "$shortcuts" = "$shortcut" ] || fail "the Start menu's Kestrival shortcuts: '${shortcuts:-none}', wanted $shortcut alone"
  local info
  info=$(wine_run_headless "$shortcut_info" "$shortcut_win" </dev/null | tr -d '\r') ||
    fail "the shortcut cannot be read: $info"
  local want_info="target=$dir_win\\kestrival.exe
arguments=
workdir=$dir_win
icon=$dir_win\\kestrival.exe,0"
  # Windows compares paths without case.
  [ "${info,,}" = "${want_info,,}" ] || fail "the shortcut is
$info
wanted
$want_info"

  # The entry, value by value, and no other.
  local values want bytes files size
  values=$(entry_values) || fail "no entry under HKCU\\$uninstall_key (status $?)"
  size=$(sed -n 's/^EstimatedSize|REG_DWORD|//p' <<<"$values")
  # makensis counts each file in whole KiB: between the files' bytes and a
  # KiB more for each of them.
  bytes=$(find "$dir" -type f ! -name uninstall.exe -printf '%s\n' | awk '{ s += $1 } END { print s }')
  files=$(find "$dir" -type f ! -name uninstall.exe | wc -l)
  [ -n "$size" ] && [ $((size)) -ge $((bytes / 1024)) ] && [ $((size)) -le $((bytes / 1024 + files)) ] ||
    fail "EstimatedSize is '$size' KiB for $bytes bytes in $files files"
  want=$(LC_ALL=C sort <<EOF
DisplayIcon|REG_SZ|$dir_win\\kestrival.exe,0
DisplayName|REG_SZ|Kestrival
DisplayVersion|REG_SZ|$want_version
EstimatedSize|REG_DWORD|$size
InstallLocation|REG_SZ|$dir_win
NoModify|REG_DWORD|0x1
NoRepair|REG_DWORD|0x1
Publisher|REG_SZ|The Kestrival developers
QuietUninstallString|REG_SZ|"$dir_win\\uninstall.exe" /S
UninstallString|REG_SZ|"$dir_win\\uninstall.exe"
EOF
  )
  [ "$values" = "$want" ] || fail "the entry under HKCU\\$uninstall_key holds
$values
wanted
$want"
  check_nothing_else "$dir"
}

# check_nothing_else [DIR]: one entry of the game in the player's registry,
# none in the machine's, and no file on drive C that was not there before
# but in DIR and the shortcut.
check_nothing_else() {
  local dir=${1:-} entries added
  wineserver -w
  entries=$(grep -c '^"DisplayName"="Kestrival"' "$WINEPREFIX/user.reg" || true)
  [ "$entries" -eq $([ -n "$dir" ] && echo 1 || echo 0) ] || fail "$entries entries named Kestrival in the installed apps"
  local status=0
  entry_values HKLM >/dev/null || status=$?
  [ "$status" -eq 3 ] || fail "the installer wrote an entry under HKLM\\$uninstall_key (status $status)"
  ! grep -n -i kestrival "$WINEPREFIX/system.reg" >"$SHOTS/hklm.txt" ||
    fail "the installer wrote under HKLM: $(head -n 3 "$SHOTS/hklm.txt")"
  (cd "$drive_c" && find . | LC_ALL=C sort) >"$SHOTS/drive-c-now.txt"
  added=$(LC_ALL=C comm -13 "$SHOTS/drive-c-before.txt" "$SHOTS/drive-c-now.txt" | while IFS= read -r path; do
    full="$drive_c/${path#./}"
    # The folders above the install folder (Programs\) may be new.
    if [ -n "$dir" ] && { [ "$full" = "$dir" ] || [[ $full == "$dir"/* ]] || [[ $dir == "$full"/* ]]; }; then continue; fi
    [ -n "$dir" ] && [ "$full" = "$shortcut" ] && continue
    [[ $full == "$drive_c/downloads"* ]] && continue
    [ "$full" = "$programs" ] && continue
    # The uninstaller's copy of itself runs from an empty folder of its own
    # in the temporary folder, which Windows removes at the next start.
    [[ $(basename "$full") == "~nsu"*.tmp ]] && [ "$(dirname "$full")" = "$temp" ] &&
      [ -d "$full" ] && [ -z "$(ls -A "$full")" ] && continue
    [ -n "${PLAYER_DIR:-}" ] && { [[ $full == "$PLAYER_DIR"* ]] || [[ $PLAYER_DIR == "$full"/* ]]; } && continue
    echo "$path"
  done)
  [ -z "$added" ] || fail "files written outside the game's folder: $(head -n 5 <<<"$added" | tr '\n' ' ')"
}

# check_removed WINDIR: the uninstaller left neither the folder nor the
# shortcut nor the entry.
check_removed() {
  local dir
  dir=$(unix_path "$1")
  [ ! -e "$dir" ] || fail "left behind in $1 after uninstalling: $(cd "$dir" && find . -mindepth 1 | head -n 5 | tr '\n' ' ')"
  [ ! -e "$shortcut" ] || fail "the shortcut is left after uninstalling"
  local status=0
  entry_values >/dev/null || status=$?
  [ "$status" -eq 3 ] || fail "the entry is left after uninstalling (status $status)"
  check_nothing_else
}

# 1, 2: a silent install, and the same again over it.
run "$setup_win" /S
check_installed "$default_dir" "$version"
say_time "/S installed into $default_dir: the zip's files, the shortcut, the entry, nothing under HKLM"
run "$setup_win" /S
check_installed "$default_dir" "$version"
say_time "/S again over it: one entry, one shortcut, the same files"

# 3: the uninstaller copies itself to a temporary folder and returns at
# once; run waits for Wine's server, which ends after that copy.
run "$default_dir\\uninstall.exe" /S
check_removed "$default_dir"
say_time "the uninstaller's /S removed the files, the folder, the shortcut and the entry"

# 3b: a silent install into a folder it cannot use ends with a status that
# is not 0 and installs nothing anywhere: /D= with spaces typed from a shell
# (Wine quotes the argument, and the installer reads /D= only unquoted), and
# /D= on a drive that does not exist (the installer would fall back to its
# default folder).
[ ! -e "$WINEPREFIX/dosdevices/q:" ] || fail "the prefix has a drive Q:, which must be missing here"
refused() { # WHAT SETUP-ARGUMENTS...
  local what=$1 status=0
  shift
  wine_run_headless "$setup_win" "$@" </dev/null || status=$?
  wineserver -w
  [ "$status" -ne 0 ] || fail "a silent install with $what ended with status 0"
  [ ! -e "$(unix_path "$default_dir")" ] || fail "a silent install with $what installed into $default_dir"
  check_nothing_else
  say_time "/S with $what: status $status, nothing installed"
}
refused "/D= typed with spaces in a shell" /S '/D=C:\Meine Spiele\Kestrival'
refused "/D= on a drive that does not exist" /S '/D=Q:\Spiele\Kestrival'

# 4: /D= is the last argument and not quoted, spaces and all; cmd passes the
# line on as written.
odd_dir='C:\Spiele für Öfen\ケストレル Kestrival'
run cmd /c "$setup_win /S /D=$odd_dir"
check_installed "$odd_dir" "$version"
odd=$(unix_path "$odd_dir")
echo "my notes" >"$odd/Meine Notizen.txt"
echo "a picture of mine" >"$odd/res/mine.png"
PLAYER_DIR=$odd
run "$odd_dir\\uninstall.exe" /S
left=$( (cd "$odd" 2>/dev/null && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' ') || true)
[ "$left" = "./Meine Notizen.txt ./res ./res/mine.png " ] ||
  fail "after uninstalling, $odd_dir holds '${left:-nothing}', wanted the player's two files and res/"
[ "$(cat "$odd/Meine Notizen.txt")" = "my notes" ] || fail "the player's file was changed"
[ ! -e "$shortcut" ] || fail "the shortcut is left after uninstalling"
check_nothing_else
rm -rf "$(dirname "$odd")"
unset PLAYER_DIR
say_time "/D= into $odd_dir, then /S uninstalled all but the two files the player added"

# 5: an older version with a file this one no longer has, from the same
# files through the same script; this version over it replaces it.
old="$SHOTS/old/kestrival-0.9.0-win64"
mkdir -p "$SHOTS/old"
cp -r "$payload" "$old"
echo "gone in later versions" >"$old/res/old-only.txt"
"$here/../../packaging/windows/make-setup" "$old" 0.9.0 "$icon" "$drive_c/downloads/old-setup.exe" \
  >"$SHOTS/old-setup.log" 2>&1 || fail "the older installer was not made: $(tail -n 3 "$SHOTS/old-setup.log")"
run 'C:\downloads\old-setup.exe' /S
[ -e "$(unix_path "$default_dir")/res/old-only.txt" ] || fail "the older version did not install"
[ "$(entry_values | sed -n 's/^DisplayVersion|REG_SZ|//p')" = 0.9.0 ] || fail "the older version wrote no entry"
run "$setup_win" /S
check_installed "$default_dir" "$version"
say_time "$version over 0.9.0: no file of 0.9.0 left, one entry of $version"

# 6: the pages, as a player passes them, in a virtual display. Keys go
# where the pointer is (there is no window manager).
xvfb_start || fail "no virtual display"
"$here/wine-game" "$setup_win" </dev/null >"$SHOTS/setup-output.txt" 2>&1 &
setup_pid=$!
page_number=0
PAGE_WINDOW=""
# page NAME: waits for the window titled "Kestrival VERSION Setup: NAME" and
# keeps a screenshot of it.
page() {
  local title="Kestrival $version Setup: $1" i
  for i in $(seq 100); do
    PAGE_WINDOW=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1 || true)
    [ -n "$PAGE_WINDOW" ] && break
    kill -0 "$setup_pid" 2>/dev/null || fail "the installer ended before its page '$1'"
    sleep 0.1
  done
  [ -n "$PAGE_WINDOW" ] || fail "no page titled '$title'; the windows: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' '|')"
  page_number=$((page_number + 1))
  LAST_SHOT="$SHOTS/setup-$page_number-${1,,}.png"
  xdotool mousemove --window "$PAGE_WINDOW" 300 200
  timeout 20 import -window "$PAGE_WINDOW" "$LAST_SHOT" || fail "no screenshot of the page '$1'"
}
page_key() {
  xdotool key "$@"
}
page Welcome
page_key Return
page Licence
page_key Return
page Folder
typed_dir='C:\Games\Kestrival Player'
page_key ctrl+a
# (xdotool's complaint about the focus of a display with no window manager
# is kept off the output.)
xdotool type --delay 30 "$typed_dir" 2>>"$SHOTS/xdotool.txt"
page_key Return
page Installing
# Done when the entry names the new folder and the page has given up its
# title, as the installer does once the last step has run and Next is lit.
installed() {
  entry_values | grep -qxF "InstallLocation|REG_SZ|$typed_dir" &&
    [ "$(xdotool getwindowname "$PAGE_WINDOW")" != "Kestrival $version Setup: Installing" ]
}
retry 60 installed || fail "the interactive install did not finish: $(entry_values | grep InstallLocation)"
timeout 20 import -window "$PAGE_WINDOW" "$LAST_SHOT"
page_key Return
page Done
# The last page starts the game (its box is ticked).
page_key Return
retry 30 eval 'GAME_WINDOW=$(xdotool search --onlyvisible --name "^Kestrival\$" | head -n 1); [ -n "$GAME_WINDOW" ]' ||
  fail "the last page did not start the game"
retry 10 title_shown || fail "the game started from the last page shows no title screen: $TITLE_PROBLEM"
game_pointer 350 250
press Escape
retry 10 eval '! xdotool search --onlyvisible --name "^Kestrival\$" >/dev/null' || fail "Escape did not end the game started by the installer"
wait "$setup_pid" || fail "the installer ended with status $?"
[ ! -e "$(unix_path "$default_dir")" ] || fail "the copy in $default_dir stayed when the player chose $typed_dir"
check_installed "$typed_dir" "$version"
say_time "the pages passed with the keyboard into $typed_dir, the game started from the last one"

# 7: the shortcut, opened as the Start menu opens it (the shell reads it and
# starts what it names), shows the title screen; Escape ends the game.
# The shell hands back no process for a shortcut, so the status comes from
# a second start, of what the shortcut names, in its "Start in" folder,
# from another working folder.
elsewhere="$SHOTS/elsewhere"
mkdir -p "$elsewhere"
launcher="$SHOTS/open-shortcut"
printf '#!/bin/sh\nexec "%s" start /unix "%s"\n' "$here/wine-game" "$shortcut" >"$launcher"
chmod +x "$launcher"
"$launcher" </dev/null >"$SHOTS/open-shortcut.txt" 2>&1 || fail "opening the shortcut failed: $(tr -d '\r' <"$SHOTS/open-shortcut.txt" | head -n 3)"
retry 30 eval 'GAME_WINDOW=$(xdotool search --onlyvisible --name "^Kestrival\$" | head -n 1); [ -n "$GAME_WINDOW" ]' ||
  fail "opening the shortcut started no game window"
retry 10 title_shown || fail "the game opened through its shortcut shows no title screen: $TITLE_PROBLEM"
game_pointer 350 250
press Escape
retry 10 eval '! xdotool search --onlyvisible --name "^Kestrival\$" >/dev/null' || fail "Escape did not end the game opened through its shortcut"
wineserver -w

info=$(wine_run_headless "$shortcut_info" "$shortcut_win" </dev/null | tr -d '\r')
target=$(sed -n 's/^target=//p' <<<"$info")
workdir=$(sed -n 's/^workdir=//p' <<<"$info")
# A server whose desktop came up with no display gives no windows: this one
# ends before the game starts.
wineserver -w
launcher="$SHOTS/as-the-shortcut"
printf '#!/bin/sh\nexec "%s" start /wait /d "%s" "%s"\n' "$here/wine-game" "$workdir" "$target" >"$launcher"
chmod +x "$launcher"
if ! game_start "$elsewhere" "$launcher" 2>"$SHOTS/game-stderr.txt"; then
  kill -0 "$GAME_PID" 2>/dev/null && fail "$target started no game window"
  status=0
  wait "$GAME_PID" || status=$?
  fail "$target started no game window; start ended with status $status: $(tr -d '\r' <"$SHOTS/game-stderr.txt" | head -n 5)"
fi
retry 10 title_shown || fail "$target, started in $workdir, shows no title screen: $TITLE_PROBLEM"
game_pointer 350 250
press Escape
game_wait_exit 20 || fail "Escape on the title screen did not end the game"
[ "$GAME_STATUS" -eq 0 ] || fail "the game started as its shortcut says ended with status $GAME_STATUS, expected 0"
say_time "the shortcut opened the game; started as it says from $elsewhere: title screen, Escape, status 0"
