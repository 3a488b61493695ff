#!/usr/bin/env bash
# Builds the Windows zip, the installer and the cross-built tests
# (scripts/package-windows --tests), makes two Wine prefixes in a scratch
# folder of this run (one for the unit tests, which run with no display, one
# for the window tests; the installer's test makes a fresh one of its own),
# runs every test labelled windows once, prints the retries of Wine's own
# start failures (tests/wine/wine-game, tests/support/wine-test), and
# removes the prefixes again.
#
#   tests/wine/run-tests.sh [ctest options...]
#
# Fails (never skips) when Wine or anything else it needs cannot be had.
set -euo pipefail
. "$(dirname "$0")/../../scripts/lib/common.sh"
repo=$KESTRIVAL_ROOT
cd "$repo"
source tests/support/wine.sh

zip=$(scripts/package-windows --tests | tail -n 1)
build="${KESTRIVAL_WINDOWS_BUILD:-$repo/build-windows}"
[ -r "$zip" ] || fail "scripts/package-windows gave no zip"
for tool in wine wineserver Xvfb xdotool import convert unzip c++; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup-deps windows)"
done

scratch=$(mktemp -d "$build/wine-run.XXXXXX")
# The unit tests run with no display; the window tests start a virtual one
# each.
wine_no_display
cleanup() {
  wine_end "$scratch/unit"
  wine_end "$scratch/window"
  rm -rf "$scratch"
}
trap cleanup EXIT

start=$SECONDS
wine_prefix_make "$scratch/unit" &
unit_maker=$!
wine_prefix_make "$scratch/window" &
window_maker=$!
wait "$unit_maker" || fail "making the Wine prefix for the unit tests failed"
wait "$window_maker" || fail "making the Wine prefix for the window tests failed"
say "two Wine prefixes made in $((SECONDS - start)) s"

# The unit tests start many programs at once in one prefix: one Wine server
# serves them all for the whole run, started before the first and kept
# however long the tests pause (without -p it ends a few seconds after its
# last program, and a program starting just then races with it going away).
# A first program brings up the prefix's services before any test starts.
# The server and the services stay running, so they keep no descriptor of
# this script's: their output goes to a log.
start=$SECONDS
log="$scratch/unit-start.log"
WINEPREFIX="$scratch/unit" wineserver -p </dev/null >"$log" 2>&1 ||
  { cat "$log" >&2; fail "the Wine server of the unit tests did not start"; }
WINEPREFIX="$scratch/unit" wine_run cmd /c exit </dev/null >>"$log" 2>&1 ||
  { cat "$log" >&2; fail "a first program in the unit tests' prefix failed"; }
say "the unit tests' Wine server and services up in $((SECONDS - start)) s"

# The run takes the tests labelled windows, which every test of this build
# is: one that lost the label would be left out without a word.
count_tests() {
  WINEPREFIX="$scratch/unit" ctest --test-dir "$build/game" -N "$@" |
    sed -n 's/^Total Tests: //p'
}
all=$(count_tests)
labelled=$(count_tests -L windows)
[ -n "$all" ] && [ "$all" = "$labelled" ] ||
  fail "${labelled:-none} of the build's ${all:-?} tests carry the label windows: the others would not run"

jobs=$(kestrival_jobs)
# Every test runs once and a failure stands. The retries there are of Wine's
# own failures: a window test's start of Wine's desktop, before the game
# (tests/wine/wine-game), and a unit test program Wine ended before its first
# line (tests/support/wine-test), printed below; more than two fail the run.
retries="$scratch/retries.txt"
: >"$retries"
status=0
WINEPREFIX="$scratch/unit" KESTRIVAL_WINE_WINDOW_PREFIX="$scratch/window" KESTRIVAL_WINE_RETRIES="$retries" \
  ctest --test-dir "$build/game" -L windows --output-on-failure -j "$jobs" "$@" || status=$?
tests/wine/retry-summary.sh "$retries" || status=1
exit "$status"
