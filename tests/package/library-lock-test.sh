#!/usr/bin/env bash
# Two builders of one libraries' prefix at once (scripts/build-libraries):
# the second waits while the first builds, then reuses the prefix the first
# made, and builds nothing. Made-up library sources stand in for Debian's:
# each installs one file, and the first library's build holds until the test
# lets it go, so the second builder starts while the first is inside its
# build, whatever the machine's speed. Works in a cache of its own.
set -euo pipefail
. "$(dirname "$0")/layout.sh"
scratch=$1
need flock cmake patch
rm -rf "$scratch"
mkdir -p "$scratch"
export KESTRIVAL_CACHE="$scratch/cache"
record="$scratch/built-by"
gate="$scratch/go"

# The sources: a project that installs a file named for its package, and
# for zlib a libz.a made by the target the recipe builds, held at the gate,
# and a zlib.h, which libspng's step copies its own header beside.
manifest="$scratch/sources.cmake"
for p in zlib libsdl2 libsdl2-image libsdl2-ttf freetype libspng; do
  tree="$scratch/src/$p"
  mkdir -p "$tree/debian"
  echo "made up for the lock's test" >"$tree/debian/copyright"
  echo "$p" >"$tree/$p.txt"
  cat >"$tree/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project($p NONE)
install(FILES $p.txt DESTINATION share/made-up)
EOF
  echo "set(KESTRIVAL_SOURCE_$p \"$tree\")" >>"$manifest"
  echo "set(KESTRIVAL_VERSION_$p \"0-lock-test\")" >>"$manifest"
done
cat >>"$scratch/src/zlib/CMakeLists.txt" <<EOF
add_custom_target(zlibstatic COMMAND sh "\${CMAKE_CURRENT_SOURCE_DIR}/hold.sh" VERBATIM)
install(FILES zlib.h DESTINATION include)
EOF
: >"$scratch/src/zlib/zlib.h"
cat >"$scratch/src/zlib/hold.sh" <<EOF
echo "\$BUILDER" >>"$record"
touch "$scratch/started-\$BUILDER"
while [ ! -e "$gate" ]; do sleep 0.05; done
: >libz.a
EOF
# The recipe patches SDL2_image's and libspng's sources: the lines each
# patch expects, taken from the patch itself.
expected_lines() { # TREE PATCH
  awk -v tree="$1" '
    /^--- a\// { file = tree "/" substr($2, 3); next }
    /^\+\+\+ / || /^@@/ { next }
    file != "" && /^[ -]/ { print substr($0, 2) >> file }
  ' "$SOURCE_DIR/cmake/deps/$2"
}
expected_lines "$scratch/src/libsdl2-image" sdl2-image-stb.patch
# libspng's are lines of its CMakeLists.txt, kept from running; the recipe
# builds its static library's target and copies the library and spng.h.
spng="$scratch/src/libspng"
echo "if(FALSE)" >>"$spng/CMakeLists.txt"
expected_lines "$spng" spng-static-only.patch
cat >>"$spng/CMakeLists.txt" <<'EOF'
endif()
add_custom_target(spng_static COMMAND "${CMAKE_COMMAND}" -E touch libspng_static.a VERBATIM)
EOF
mkdir -p "$spng/spng"
: >"$spng/spng/spng.h"

# builder NAME: scripts/build-libraries in a build folder of its own, in
# the background; its stdout and stderr in NAME.out and NAME.err.
builder() {
  BUILDER=$1 "$SOURCE_DIR/scripts/build-libraries" "$scratch/$1" -DKESTRIVAL_SOURCES="$manifest" \
    >"$scratch/$1.out" 2>"$scratch/$1.err" &
}
fail_details() {
  local name
  for name in first second; do
    [ -e "$scratch/$name.err" ] && { echo "--- $name builder's output:"; tail -n 20 "$scratch/$name.err"; }
  done
  [ -e "$record" ] && echo "--- zlib built by: $(tr '\n' ' ' <"$record")"
}
alive() { kill -0 "$1" 2>/dev/null; }
# However the test ends, the held build goes on to its end, and no builder
# outlives the test.
pids=()
release_builders() {
  touch "$gate"
  local pid
  for pid in "${pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
}
trap release_builders EXIT

builder first
first=$!
pids+=("$first")
until [ -e "$scratch/started-first" ]; do
  alive "$first" || fail "the first builder ended before it built zlib"
  sleep 0.05
done

builder second
second=$!
pids+=("$second")
until grep -q "waiting for another build of" "$scratch/second.err"; do
  [ ! -e "$scratch/started-second" ] ||
    fail "the second builder built zlib while the first was building it"
  alive "$second" || fail "the second builder ended without waiting for the first"
  sleep 0.05
done
prefix=$(sed -n 's/.*waiting for another build of //p' "$scratch/second.err")
echo "the second builder waits for $prefix"

touch "$gate"
status=0
wait "$first" || status=$?
[ "$status" -eq 0 ] || fail "the first builder failed (status $status)"
status=0
wait "$second" || status=$?
[ "$status" -eq 0 ] || fail "the second builder failed (status $status)"

[ "$(tail -n 1 "$scratch/first.out")" = "$prefix" ] || fail "the first builder built another prefix"
[ "$(tail -n 1 "$scratch/second.out")" = "$prefix" ] || fail "the second builder names another prefix"
[ "$(cat "$record")" = first ] || fail "zlib was built by: $(tr '\n' ' ' <"$record"), not by the first alone"
grep -q "reusing $prefix" "$scratch/second.err" || fail "the second builder did not reuse the prefix"
[ -e "$prefix/.kestrival-complete" ] || fail "the prefix is not complete"
for p in zlib libsdl2 libsdl2-image libsdl2-ttf freetype; do
  [ -e "$prefix/share/made-up/$p.txt" ] || fail "the prefix lacks what $p installed"
done
[ -e "$prefix/lib/libz.a" ] || fail "the prefix lacks libz.a"
[ -e "$prefix/lib/libspng.a" ] || fail "the prefix lacks libspng.a"
echo "the second builder reused it: zlib built once, by the first"

# A setting given once and then left out shapes the prefix no more: the
# folder is configured afresh, and its prefix is the first one again.
again() { # SETTING...
  BUILDER=again "$SOURCE_DIR/scripts/build-libraries" "$scratch/first" -DKESTRIVAL_SOURCES="$manifest" "$@" \
    2>>"$scratch/again.err" | tail -n 1
}
other=$(again -DKESTRIVAL_DEPS_CMAKE_ARGS=-DMADE_UP=1) || fail "the build with one more setting failed"
[ "$other" != "$prefix" ] || fail "one more setting gave the same prefix"
back=$(again) || fail "the build without it again failed"
[ "$back" = "$prefix" ] || fail "the setting left out still shapes the prefix: $back, not $prefix"
echo "a setting left out again: the first prefix again"
