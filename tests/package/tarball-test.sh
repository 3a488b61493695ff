#!/usr/bin/env bash
# The release tarball as someone who downloads it uses it: scripts/release-
# tarball writes kestrival-<version>.tar.gz with everything under
# kestrival-<version>/; unpacked into a scratch folder it builds with the
# README's build commands, and the game built there draws its title screen.
# Skips outside a git checkout (an unpacked tarball has no history to pack).
set -u
. "$(dirname "$0")/layout.sh"
. "$(dirname "$0")/title-screen-check.sh"
scratch=$1
command -v git >/dev/null && [ "$(git -C "$SOURCE_DIR" rev-parse --show-toplevel 2>/dev/null)" = "$(cd "$SOURCE_DIR" && pwd -P)" ] ||
    { echo "skipped: $SOURCE_DIR is not a git checkout"; exit 77; }

rm -rf "$scratch"
mkdir -p "$scratch/out" "$scratch/unpacked"
written=$("$SOURCE_DIR/scripts/release-tarball" "$scratch/out" 2>"$scratch/stderr") ||
    fail "scripts/release-tarball failed: $(cat "$scratch/stderr")"
tarball="$scratch/out/kestrival-$VERSION.tar.gz"
[ "$written" = "$tarball" ] && [ -f "$tarball" ] ||
    fail "expected $tarball, the script wrote '$written'"
[ "$(ls "$scratch/out")" = "kestrival-$VERSION.tar.gz" ] || problem "more than the tarball in the output folder: $(ls "$scratch/out")"

listing=$(tar tzf "$tarball") || fail "not a gzip tar file"
outside=$(printf '%s\n' "$listing" | grep -v "^kestrival-$VERSION/" | head -n 3)
[ -z "$outside" ] || problem "files outside kestrival-$VERSION/: $outside"
# Exactly what git tracks: nothing of a build folder, nothing left out.
[ "$(printf '%s\n' "$listing" | grep -v '/$' | sed "s|^kestrival-$VERSION/||" | sort)" = \
  "$(git -C "$SOURCE_DIR" ls-tree -r --name-only HEAD | sort)" ] ||
    problem "the tarball does not hold exactly the tracked files of HEAD"
for needed in LICENSE README.md CMakeLists.txt scripts/play scripts/test scripts/setup-deps art/icon.txt; do
    printf '%s\n' "$listing" | grep -qx "kestrival-$VERSION/$needed" || problem "the tarball lacks $needed"
done

# The README's build commands, word for word, from the Install section.
readme="$SOURCE_DIR/README.md"
commands=$(awk '/^## Install/ { inside = 1; next } /^## / { inside = 0 } inside' "$readme" |
    grep -E '^    cmake (-S|--build) ' | sed 's/^    //')
[ "$(printf '%s\n' "$commands" | wc -l)" -eq 2 ] ||
    fail "expected the two build commands in the README's Install section, found: $commands"

tar xzf "$tarball" -C "$scratch/unpacked" || fail "cannot unpack"
tree="$scratch/unpacked/kestrival-$VERSION"
# The build runs beside other tests: at most four jobs, however the
# command asks for them.
jobs=$(kestrival_jobs 4)
(cd "$tree" && nproc() { echo "$jobs"; } && export -f nproc && eval "$commands") >"$scratch/build.log" 2>&1 ||
    { tail -n 30 "$scratch/build.log" >&2; fail "the README's build commands failed in the unpacked tarball"; }
[ -x "$tree/build/kestrival" ] || fail "no build/kestrival after the build"

# Started as scripts/play starts it: from the build folder.
title_screen_check "$scratch/run" "$tree/build" ./kestrival || exit $?

end_checks
echo "release tarball: $(du -k "$tarball" | cut -f1) KiB, builds and runs"
