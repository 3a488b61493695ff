#!/usr/bin/env bash
# The copy of the sources the package tests build from holds the sources and
# nothing else, on a small made-up tree: build folders inside it under any
# name (found by their CMakeCache.txt), a HOME that a build helper put inside
# it, git's folder and dist/ are left out, both in an unpacked tarball and in
# a git checkout; a source folder whose name merely starts with build stays
# in; and a copy into the sources themselves is refused before anything is
# written.
set -u
. "$(dirname "$0")/layout.sh"
. "$(dirname "$0")/../support/source-files.sh"
scratch=$1
rm -rf "$scratch"
tree="$scratch/tree"

# path | source (yes) or not (no)
fixture="
CMakeLists.txt|yes
src/main.cpp|yes
src/builder/Tool.cpp|yes
build-notes.txt|yes
obj-x86_64-linux-gnu/CMakeCache.txt|no
obj-x86_64-linux-gnu/src/main.o|no
_build/CMakeCache.txt|no
_build/deep/CMakeCache.txt|no
tests/redhat-linux-build/CMakeCache.txt|no
tests/redhat-linux-build/log|no
debian/.debhelper/generated/_source/home/.cache/x|no
dist/kestrival-1.0.0/SHA256SUMS|no
"
while IFS='|' read -r path _; do
    [ -n "$path" ] || continue
    mkdir -p "$tree/$(dirname "$path")"
    echo "$path" >"$tree/$path"
done <<<"$fixture"
wanted=$(printf '%s\n' "$fixture" | sed -n 's/|yes$//p' | LC_ALL=C sort)

# check HOW: copies the tree with HOME inside it and compares.
check() {
    local how=$1 copy="$scratch/copy-$1"
    HOME="$tree/debian/.debhelper/generated/_source/home" copy_sources "$tree" "$copy" "$tree/_build" ||
        { problem "$how: copy_sources failed"; return; }
    local got
    got=$(cd "$copy" && find . \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort)
    [ "$got" = "$wanted" ] || problem "$how: the copy holds
$got
instead of
$wanted"
}
check tarball

if command -v git >/dev/null; then
    mkdir -p "$tree/.git-stand-in"
    git -C "$tree" init -q && printf '/dist/\n' >"$tree/.gitignore" &&
        git -C "$tree" add CMakeLists.txt src .gitignore || fail "cannot make the scratch repository"
    # Untracked files that git would track are sources too; git's own
    # folder is not.
    wanted=$(printf '%s\n' "$wanted" .gitignore .git-stand-in/x | LC_ALL=C sort)
    echo x >"$tree/.git-stand-in/x"
    check "git checkout"
    rm -rf "$tree/.git" "$tree/.gitignore" "$tree/.git-stand-in"
else
    echo "skipped: git is missing, the git checkout case"
fi

# Among the sources a copy is refused and writes nothing; inside a build
# folder it may go.
for dest in "$tree/src/copy" "$tree" "$tree/new-folder"; do
    copy_sources "$tree" "$dest" 2>/dev/null && problem "a copy into $dest was made"
done
[ ! -e "$tree/src/copy" ] && [ ! -e "$tree/new-folder" ] || problem "a refused copy left a folder behind"
copy_sources "$tree" "$tree/_build/copy" "$tree/_build" || problem "a copy into a build folder inside the sources was refused"

end_checks
echo "source copies: build folders of any name, HOME, git's folder and dist/ left out"
