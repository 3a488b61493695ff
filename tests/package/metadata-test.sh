#!/usr/bin/env bash
# What menus, software centres, man and Debian read besides the game: the
# menu entry passes desktop-file-validate and lands in the game menu; the
# AppStream metadata passes appstreamcli and names the same entry, icon,
# screenshots and version; the manual page renders without warnings, is
# found by apropos, and names every file the game reads; the copyright file
# carries the game's and the font's licences word for word; the changelog
# is this version's. A missing tool skips its part; all missing skip all.
set -u
. "$(dirname "$0")/layout.sh"
scratch=$1
rm -rf "$scratch"
mkdir -p "$scratch"
ran=0

if command -v desktop-file-validate >/dev/null; then
    ran=1
    # Hints are advice; errors and warnings are what menus trip over.
    report=$(desktop-file-validate "$DESKTOP_SOURCE" 2>&1)
    status=$?
    problems=$(printf '%s\n' "$report" | grep -v -e '^$' -e 'hint:')
    [ "$status" -eq 0 ] && [ -z "$problems" ] || problem "desktop-file-validate: $report"
    sed -n 's/^Categories=//p' "$DESKTOP_SOURCE" | tr ';' '\n' | grep -qx Game ||
        problem "the menu entry is not in the Game category"
else
    echo "skipped: desktop-file-validate (package desktop-file-utils) is missing"
fi

if command -v man >/dev/null; then
    ran=1
    text=$(MANWIDTH=200 man --warnings -l "$MANUAL" 2>"$scratch/warnings" | col -b)
    [ ! -s "$scratch/warnings" ] || problem "the manual page renders with warnings: $(cat "$scratch/warnings")"
    for heading in NAME SYNOPSIS DESCRIPTION CONTROLS FILES "EXIT STATUS"; do
        printf '%s\n' "$text" | grep -qx "$heading" || problem "the manual page has no $heading section"
    done
    for name in $GAME_FILES; do
        printf '%s\n' "$text" | grep -qF "res/$name" || problem "the manual page does not list res/$name"
    done
    if command -v lexgrog >/dev/null; then
        lexgrog "$MANUAL" | grep -q '"kestrival - ' || problem "apropos cannot read the NAME line: $(lexgrog "$MANUAL")"
    fi
else
    echo "skipped: man (package man-db) is missing"
fi

if command -v appstreamcli >/dev/null; then
    ran=1
    # Infos and pedantic notes are advice; errors and warnings keep a
    # software centre from listing the game.
    report=$(appstreamcli validate --no-net --no-color "$METAINFO" 2>&1)
    status=$?
    problems=$(printf '%s\n' "$report" | grep -E '^(E|W): ')
    [ "$status" -eq 0 ] && [ -z "$problems" ] || problem "appstreamcli validate: $report"
else
    echo "skipped: appstreamcli (package appstream) is missing"
fi
# xml_values XPATH-ish TAG: the text of every <TAG ...>text</TAG> line.
xml_values() { sed -n "s|.*<$1\\( [^>]*\\)\\?>\\([^<]*\\)</$1>.*|\\2|p" "$METAINFO"; }
[ "$(xml_values id)" = "$APP_ID" ] || problem "the metadata's id is '$(xml_values id)', not $APP_ID"
[ "$(basename "$DESKTOP_SOURCE")" = "$APP_ID.desktop" ] || problem "the menu entry is not named after the id"
# X11 docks match a window to its entry by WM_CLASS; the game sets it to the id.
[ "$(sed -n 's/^StartupWMClass=//p' "$DESKTOP_SOURCE")" = "$APP_ID" ] ||
    problem "the menu entry's StartupWMClass is '$(sed -n 's/^StartupWMClass=//p' "$DESKTOP_SOURCE")', not $APP_ID"
[ "$(xml_values launchable)" = "$APP_ID.desktop" ] || problem "the metadata launches '$(xml_values launchable)'"
[ "$(xml_values icon)" = "$(sed -n 's/^Icon=//p' "$DESKTOP_SOURCE")" ] ||
    problem "the metadata's icon '$(xml_values icon)' is not the menu entry's"
[ "$(xml_values project_license)" = Zlib ] || problem "the metadata's project licence is '$(xml_values project_license)'"
grep -q "<release version=\"$VERSION\" date=\"[0-9-]*\"" "$METAINFO" || problem "no release $VERSION in the metadata"
# The screenshots are the README's, by file name.
shots=$(xml_values image | sed 's|.*/||' | sort)
[ "$shots" = "$(printf '%s\n' game-over.png playing.png title.png)" ] ||
    problem "the metadata's screenshots are: $(echo $shots)"
for shot in $shots; do
    [ -f "$SOURCE_DIR/docs/screenshots/$shot" ] || problem "the metadata shows $shot, which docs/screenshots lacks"
done

# dep5_licence NAME FILE: the text under "License: NAME" (the last such
# field that has one: a Files paragraph may only name the licence), with the
# one-space indent taken off and " ." lines made blank again.
dep5_licence() {
    awk -v name="$1" '
        $0 == "License: " name { inside = 1; text = ""; next }
        inside && /^ / { line = substr($0, 2); text = text (line == "." ? "" : line) "\n"; next }
        { if (inside && text != "") kept = text; inside = 0 }
        END { if (inside && text != "") kept = text; printf "%s", kept }' "$2"
}
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$COPYRIGHT" ||
    problem "the copyright file is not in the machine-readable format"
zlib_text=$(sed '1,/^$/d' "$SOURCE_DIR/LICENSE")
[ -n "$zlib_text" ] && [ "$(dep5_licence Zlib "$COPYRIGHT")" = "$zlib_text" ] ||
    problem "the copyright file's Zlib text is not LICENSE's"
grep -q 'This notice may not be removed or altered from any source distribution' "$SOURCE_DIR/LICENSE" ||
    problem "LICENSE is not the zlib licence"
awk '/^Files: \*$/ { f = 1; next } f && /^License:/ { print; exit }' "$COPYRIGHT" | grep -qx 'License: Zlib' ||
    problem "the game's files are not under the Zlib licence in the copyright file"
grep -qx 'Files: res/font.ttf' "$COPYRIGHT" || problem "the copyright file does not cover the font"
font_licence=$(sed -n 's/^License: //p' "$FONT_LICENSE_FILE" | head -n 1)
if [ -n "$font_licence" ]; then
    [ "$(dep5_licence "$font_licence" "$COPYRIGHT")" = "$(dep5_licence "$font_licence" "$FONT_LICENSE_FILE")" ] ||
        problem "the font's licence '$font_licence' is not carried word for word"
fi

if command -v dpkg-parsechangelog >/dev/null; then
    ran=1
    for field in "Source kestrival" "Version $VERSION" "Maintainer $MAINTAINER"; do
        [ "$(dpkg-parsechangelog -l "$CHANGELOG" -S "${field%% *}")" = "${field#* }" ] ||
            problem "the changelog's ${field%% *} is '$(dpkg-parsechangelog -l "$CHANGELOG" -S "${field%% *}")'"
    done
    # dpkg-parsechangelog reads a wrong weekday without a word; date does not.
    stamp=$(dpkg-parsechangelog -l "$CHANGELOG" -S Date)
    [ "$(LC_ALL=C date -u -R -d "$stamp" 2>/dev/null)" = "$stamp" ] || problem "the changelog's date '$stamp' is not a real day"
else
    echo "skipped: dpkg-parsechangelog (package dpkg-dev) is missing"
fi

[ "$ran" -eq 1 ] || exit 77
end_checks
echo "menu entry, metadata, manual page, copyright and changelog: all checks passed"
