#!/usr/bin/env bash
# The library steps on bad input: no archive reachable, a source package
# missing, a library that fails to build. Each stops with one line naming
# what failed and status 1, and leaves nothing a later run takes as done.
# Works in a cache of its own.
#
# bad-sources.sh REPO SCRATCH
set -euo pipefail
source "$(dirname "$0")/../support/fail.sh"
repo=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch"

# expect_one_line NAME STATUS ERRFILE PATTERN
expect_one_line() {
  [ "$2" -eq 1 ] || fail "$1: status $2, expected 1"
  local last
  last=$(tail -n 1 "$3")
  grep -q "$4" <<<"$last" || fail "$1: the last line \"$last\" does not name what failed"
}

# No archive: a source list that points at a port nobody listens on.
cat >"$scratch/nowhere.sources" <<'LIST'
Types: deb
URIs: http://127.0.0.1:9/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
LIST
status=0
KESTRIVAL_CACHE="$scratch/cache1" KESTRIVAL_APT_SOURCES="$scratch/nowhere.sources" \
  "$repo/scripts/fetch-sources" "$scratch/m1.cmake" >"$scratch/out1" 2>"$scratch/err1" || status=$?
expect_one_line "no archive" "$status" "$scratch/err1" "cannot reach the Debian archive"
[ "$(wc -l <"$scratch/err1")" -eq 1 ] || fail "no archive: $(wc -l <"$scratch/err1") lines, expected one"
[ ! -e "$scratch/m1.cmake" ] || fail "no archive: a manifest was written"
echo "no archive: $(cat "$scratch/err1")"

# A source package that does not exist, after one that does.
status=0
KESTRIVAL_CACHE="$scratch/cache2" KESTRIVAL_SOURCE_PACKAGES="zlib kestrival-no-such-source" \
  "$repo/scripts/fetch-sources" "$scratch/m2.cmake" >"$scratch/out2" 2>"$scratch/err2" || status=$?
expect_one_line "missing package" "$status" "$scratch/err2" "'kestrival-no-such-source' is not in the archive"
[ ! -e "$scratch/m2.cmake" ] || fail "missing package: a manifest was written"
leftovers=$(find "$scratch/cache2/sources" -maxdepth 1 -name '.unpack-*' | wc -l)
[ "$leftovers" -eq 0 ] || fail "missing package: $leftovers scratch folders left behind"
echo "missing package: $(tail -n 1 "$scratch/err2")"

# A library that fails to build: sources of our own, the first of which has
# an error. The prefix must not count as built, and a new build wipes it.
for p in zlib libsdl2 libsdl2-image libsdl2-ttf freetype libspng; do
  mkdir -p "$scratch/src/$p/debian"
  echo "cmake_minimum_required(VERSION 3.25)
project($p C)
message(FATAL_ERROR \"$p does not build\")" >"$scratch/src/$p/CMakeLists.txt"
  echo "set(KESTRIVAL_SOURCE_$p \"$scratch/src/$p\")" >>"$scratch/m3.cmake"
  echo "set(KESTRIVAL_VERSION_$p \"0-test\")" >>"$scratch/m3.cmake"
done
export KESTRIVAL_CACHE="$scratch/cache3"
cmake -S "$repo/cmake/deps" -B "$scratch/deps" -DKESTRIVAL_SOURCES="$scratch/m3.cmake" \
  -DKESTRIVAL_DEPS_NAME=broken >"$scratch/configure.log" 2>&1 || fail "configuring the superbuild failed"
prefix=$(cat "$scratch/deps/prefix.txt")
status=0
cmake --build "$scratch/deps" >"$scratch/build.log" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "a library that does not build gave status 0"
grep -q "zlib does not build" "$scratch/build.log" || fail "the build's output does not say what failed"
[ ! -e "$prefix/.kestrival-complete" ] || fail "the failed prefix is marked as built"
cmake -S "$repo/cmake/deps" -B "$scratch/deps-again" -DKESTRIVAL_SOURCES="$scratch/m3.cmake" \
  -DKESTRIVAL_DEPS_NAME=broken >"$scratch/configure2.log" 2>&1 || fail "configuring again failed"
grep -q "is unfinished; building it again" "$scratch/configure2.log" ||
  fail "a new build did not notice the unfinished prefix"
[ "$(cat "$scratch/deps-again/prefix.txt")" = "$prefix" ] || fail "the same sources gave another prefix"
echo "failed library: not marked as built, and wiped by the next build"
