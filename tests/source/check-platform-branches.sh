#!/usr/bin/env bash
# The build's CMake files (the top level's, cmake/'s, and everything in tests/
# and bench/) ask the platform file (cmake/platforms/) what the build does,
# never the toolchain's own names for the platforms, so each platform stays
# in one place. Only cmake/Platform.cmake asks the toolchain, to pick the
# platform file; the toolchain files set those names, and cmake/deps/ is the
# libraries' build, a project of its own that never reads a platform file.
# Any other line that must ask the toolchain says why with "platform check:"
# beside it.
#
#   check-platform-branches.sh ROOT
#   check-platform-branches.sh --planted SCRATCH   the check tried on a small
#                                                  tree it writes in SCRATCH
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/fail.sh"
. "$here/../support/source-files.sh"
names='WIN32|EMSCRIPTEN|CMAKE_SYSTEM_NAME|CMAKE_CROSSCOMPILING' # platform check: the names it looks for
checked='^(\./)?(CMakeLists\.txt$|tests/|bench/|cmake/(.*/)?(CMakeLists\.txt|[^/]*\.cmake)$)'
allowed='^(\./)?cmake/(Platform\.cmake|toolchain-[^/]*\.cmake|deps/)'

if [ "${1:-}" = "--planted" ]; then
  tree=$2
  rm -rf "$tree"
  # file | its text, @N@ standing for the Nth name looked for | whether the
  # check names it (named) or keeps it (kept)
  cases='CMakeLists.txt|add_subdirectory(tests)|kept
tests/loop/CMakeLists.txt|if(NOT @0@)|named
tests/CMakeLists.txt|if(@3@)|named
cmake/Install.cmake|if(@2@ STREQUAL "Linux")|named
bench/Kept.cmake|if(@1@) # platform check: why it stays|kept
tests/loop/Kept.cpp|#ifdef _@0@|kept
tests/loop/KeptEmulator.cmake|set(x ${@3@_EMULATOR})|kept
cmake/README.md|the build never asks @0@|kept
cmake/Platform.cmake|elseif(@0@)|kept
cmake/toolchain-kept.cmake|set(@2@ Windows)|kept
cmake/deps/CMakeLists.txt|if(@3@)|kept'
  IFS='|' read -r -a name <<<"$names"
  named() { # TEXT: the text with the names in
    local text=$1 i
    for i in "${!name[@]}"; do
      text=${text//@$i@/${name[$i]}}
    done
    printf '%s' "$text"
  }
  while IFS='|' read -r file text _; do
    text=$(named "$text")
    mkdir -p "$tree/$(dirname "$file")"
    printf 'set(a 1)\n%s\n' "$text" >"$tree/$file"
  done <<<"$cases"
  out=$(bash "$0" "$tree" 2>&1) && fail "the check passed a tree with branches planted: $out"
  while IFS='|' read -r file text verdict; do
    text=$(named "$text")
    if [ "$verdict" = named ]; then
      grep -q -F "FAIL: $file:2:" <<<"$out" || problem "the check did not name $file ($text): $out"
    else
      ! grep -q -F "FAIL: $file:" <<<"$out" || problem "the check named $file ($text), which it should keep: $out"
    fi
  done <<<"$cases"
  end_checks
  echo "the check names the planted branches of cmake/, tests/ and bench/, and keeps the platform's" \
    "pick, the toolchain files, the libraries' build, the pages, the compiler's macro and the line that says why"
  exit 0
fi

cd "$1"
mapfile -d '' -t files < <(source_files . | grep -z -E "$checked" | grep -z -v -E "$allowed")
[ "${#files[@]}" -gt 0 ] || fail "no CMakeLists.txt, cmake/, tests/ or bench/ found in $PWD"
while IFS= read -r line; do
  problem "$line: asks the toolchain, not the platform file"
done < <(grep -I -n -H -w -E "$names" "${files[@]}" | grep -v 'platform check:' || true)
end_checks
echo "${#files[@]} files ask the platform file, not the toolchain"
