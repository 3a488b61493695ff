#!/usr/bin/env bash
# The top-level, test and bench CMake files (and everything else in tests/
# and bench/) ask the platform file (cmake/platforms/) what the build does,
# never the toolchain's own names for the platforms, so each platform stays
# in one place. A line that must ask the toolchain says why with
# "platform check:" beside it.
#
#   check-platform-branches.sh ROOT
#   check-platform-branches.sh --planted SCRATCH   the check tried on a small
#                                                  tree it writes in SCRATCH
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/fail.sh"
. "$here/../support/source-files.sh"
names='WIN32|EMSCRIPTEN' # platform check: the names this check looks for

if [ "${1:-}" = "--planted" ]; then
  tree=$2
  rm -rf "$tree"
  mkdir -p "$tree/tests/loop" "$tree/bench"
  echo 'add_subdirectory(tests)' >"$tree/CMakeLists.txt"
  printf 'set(a 1)\nif(NOT %s)\nendif()\n' "${names%%|*}" >"$tree/tests/loop/CMakeLists.txt"
  printf 'if(%s) # platform check: why it stays\nendif()\n' "${names##*|}" >"$tree/bench/Kept.cmake"
  # The compilers' own macros name the system, not the build's platform.
  printf '#ifdef _%s\n#endif\n' "${names%%|*}" >"$tree/tests/loop/Kept.cpp"
  out=$(bash "$0" "$tree" 2>&1) && fail "the check passed a tree with a branch planted: $out"
  grep -q -F 'FAIL: tests/loop/CMakeLists.txt:2:' <<<"$out" ||
    fail "the check did not name the planted line: $out"
  ! grep -q -F 'Kept.' <<<"$out" || fail "the check named a line it should keep: $out"
  echo "the check names the planted branch, and keeps the compiler's macro and the line that says why"
  exit 0
fi

cd "$1"
mapfile -d '' -t files < <(source_files . | grep -z -E '^(\./)?(CMakeLists\.txt$|tests/|bench/)')
[ "${#files[@]}" -gt 0 ] || fail "no CMakeLists.txt, tests/ or bench/ found in $PWD"
while IFS= read -r line; do
  problem "$line: asks the toolchain, not the platform file"
done < <(grep -I -n -H -w -E "$names" "${files[@]}" | grep -v 'platform check:' || true)
end_checks
echo "${#files[@]} files ask the platform file, not the toolchain"
