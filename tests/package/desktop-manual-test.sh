#!/usr/bin/env bash
# The menu entry passes desktop-file-validate and lands in the game menu; the
# manual page renders without warnings, is found by apropos, and names every
# file the game reads. A missing tool skips its half; both missing skip all.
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
    [ "$status" -eq 0 ] && [ -z "$problems" ] || fail "desktop-file-validate: $report"
    sed -n 's/^Categories=//p' "$DESKTOP_SOURCE" | tr ';' '\n' | grep -qx Game ||
        fail "the menu entry is not in the Game category"
else
    echo "SKIP: desktop-file-validate (package desktop-file-utils) is missing"
fi

if command -v man >/dev/null; then
    ran=1
    text=$(MANWIDTH=200 man --warnings -l "$MANUAL" 2>"$scratch/warnings" | col -b)
    [ ! -s "$scratch/warnings" ] || fail "the manual page renders with warnings: $(cat "$scratch/warnings")"
    for heading in NAME SYNOPSIS DESCRIPTION CONTROLS FILES "EXIT STATUS"; do
        printf '%s\n' "$text" | grep -qx "$heading" || fail "the manual page has no $heading section"
    done
    for name in $GAME_FILES; do
        printf '%s\n' "$text" | grep -qF "res/$name" || fail "the manual page does not list res/$name"
    done
    if command -v lexgrog >/dev/null; then
        lexgrog "$MANUAL" | grep -q '"kestrival - ' || fail "apropos cannot read the NAME line: $(lexgrog "$MANUAL")"
    fi
else
    echo "SKIP: man (package man-db) is missing"
fi

[ "$ran" -eq 1 ] || exit 77
[ "$FAILURES" -eq 0 ] || exit 1
echo "menu entry and manual page: all checks passed"
