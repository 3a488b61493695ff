#!/usr/bin/env bash
# Every C++ source of the project is laid out as .clang-format says, so a
# change shows only what it changes.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$1"
if ! command -v clang-format >/dev/null; then
  echo "skipped: clang-format is not installed (Debian package clang-format)"
  exit 77
fi
# What git tracks in a checkout, every file of an unpacked tarball; never a
# build folder's, whatever its name.
. "$here/../support/source-files.sh"
mapfile -d '' -t sources < <(source_files . | grep -z -e '\.cpp$' -e '\.h$')
[ "${#sources[@]}" -gt 0 ] || { echo "no C++ sources found in $PWD" >&2; exit 1; }
clang-format --dry-run --Werror "${sources[@]}"
echo "${#sources[@]} sources follow .clang-format"
