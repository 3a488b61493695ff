#!/usr/bin/env bash
# The release's own checks, on a scratch git repository of the sources as
# they are now: scripts/release refuses uncommitted changes to tracked files,
# a version without its changelog entry and a folder that is no checkout,
# each with one line, status 1 and nothing written; a version bumped in
# project(Kestrival VERSION ...) with its changelog entry is followed by
# every file name, the changelog and the AppStream release (the Windows
# README.txt's version is the Windows build's, tests/wine/zip-contents.sh);
# scripts/release-notes writes sums that sha256sum -c reads and
# notes that give the version, its day, its changes and every file's size.
# The whole release is scripts/release itself (see the README).
set -u
. "$(dirname "$0")/layout.sh"
. "$(dirname "$0")/../support/source-files.sh"
scratch=$1
command -v git >/dev/null || { echo "skipped: git is missing"; exit 77; }
command -v dpkg-parsechangelog >/dev/null || { echo "skipped: dpkg-parsechangelog (package dpkg-dev) is missing"; exit 77; }

rm -rf "$scratch"
repo="$scratch/repo"
mkdir -p "$repo"
copy_sources "$SOURCE_DIR" "$repo" "$BUILD_DIR" || fail "cannot copy the sources"
git_in() { git -C "$repo" -c user.name=Tester -c user.email=tester@example.org "$@"; }
git_in init -q && git_in add -A && git_in commit -qm "the sources" ||
    fail "cannot make the scratch repository"
arch=$(dpkg --print-architecture)

# release_in DIR ARGS...: runs DIR's scripts/release; sets status, out, err.
release_in() {
    local dir=$1
    shift
    "$dir/scripts/release" "$@" >"$scratch/out" 2>"$scratch/err"
    status=$?
    out=$(cat "$scratch/out")
    err=$(cat "$scratch/err")
}
# names VERSION: what a release of VERSION writes, in its order.
names() {
    printf '%s\n' "kestrival-$1.tar.gz" "kestrival_$1_$arch.deb" "kestrival-$1-win64.zip" \
        "kestrival-$1-win64-setup.exe" "kestrival-$1-web.zip" SHA256SUMS RELEASE-NOTES.md
}

release_in "$repo" --plan
[ "$status" -eq 0 ] && [ "$out" = "$(names "$VERSION")" ] ||
    problem "a clean checkout: status $status, plan '$out', $err"

# what | how to make it | how to undo it | what the one line must say
while IFS='|' read -r what make undo says; do
    [ -n "$what" ] || continue
    (cd "$repo" && eval "$make") >/dev/null 2>&1 || { problem "$what: cannot set up"; continue; }
    release_in "$repo" --plan
    if [ "$status" -ne 1 ] || [ -n "$out" ] || [ "$(printf '%s\n' "$err" | wc -l)" -ne 1 ] ||
        ! printf '%s\n' "$err" | grep -q "^release: refusing: .*$says"; then
        problem "$what: status $status, stdout '$out', stderr '$err'; expected one line saying '$says'"
    fi
    (cd "$repo" && eval "$undo") >/dev/null 2>&1 || fail "$what: cannot undo it"
done <<CASES
a changed tracked file|echo more >>README.md|git checkout README.md|uncommitted changes to tracked files
a staged change|echo more >>README.md && git add README.md|git reset -q --hard|uncommitted changes to tracked files
a removed tracked file|rm LICENSE|git checkout LICENSE|uncommitted changes to tracked files
a version without changelog entry|sed -i 's/^project(Kestrival VERSION [0-9.]*/project(Kestrival VERSION 9.8.7/' CMakeLists.txt && git -c user.name=T -c user.email=t@example.org commit -qam bump|git reset -q --hard HEAD~1|version 9.8.7 has no changelog entry
a changelog entry of another version|sed -i '1s/^kestrival ([^)]*)/kestrival (9.8.7)/' packaging/changelog.in && git -c user.name=T -c user.email=t@example.org commit -qam entry|git reset -q --hard HEAD~1|version $VERSION has no changelog entry
CASES

# The real command refuses as the plan does, before it builds or writes.
# Should it not, a dpkg that fails stops it before it builds anything.
mkdir -p "$scratch/stub"
printf '#!/bin/sh\nexit 1\n' >"$scratch/stub/dpkg"
chmod +x "$scratch/stub/dpkg"
echo more >>"$repo/README.md"
PATH="$scratch/stub:$PATH" release_in "$repo"
[ "$status" -eq 1 ] && printf '%s\n' "$err" | grep -q '^release: refusing: uncommitted changes' &&
    [ ! -e "$repo/dist" ] && [ ! -e "$repo/build-release" ] ||
    problem "a release of a changed tree: status $status, made: $(ls "$repo" | grep -e dist -e build); $err"
git_in checkout -q README.md
# Untracked files are no part of a release and do not stop one.
touch "$repo/notes-of-mine.txt"
release_in "$repo" --plan
[ "$status" -eq 0 ] || problem "an untracked file stopped the release: $err"
rm "$repo/notes-of-mine.txt"
# Sources without git's history are no commit.
mkdir -p "$scratch/unpacked"
tar -C "$repo" --exclude=./.git -cf - . | tar -C "$scratch/unpacked" -xf -
release_in "$scratch/unpacked" --plan
[ "$status" -eq 1 ] && printf '%s\n' "$err" | grep -q '^release: refusing: .* is not a git checkout' ||
    problem "sources outside a checkout: status $status, $err"

# The version bumped with its entry: everything follows.
bumped=$(echo "$VERSION" | awk -F. -v OFS=. '{ $NF = $NF + 1; print }')
day=2031-03-14
sed -i "s/^project(Kestrival VERSION [0-9.]*/project(Kestrival VERSION $bumped/" "$repo/CMakeLists.txt"
# Configuring refuses a version without entry, as the release does.
"$CMAKE" -S "$repo" -B "$scratch/no-entry" -DKESTRIVAL_TESTS=OFF >"$scratch/no-entry.log" 2>&1 &&
    problem "configuring version $bumped without a changelog entry succeeded"
grep -q "add an entry for $bumped" "$scratch/no-entry.log" ||
    problem "configuring without an entry does not say what is missing: $(tail -n 5 "$scratch/no-entry.log")"
{
    printf 'kestrival (%s) unstable; urgency=medium\n\n' "$bumped"
    printf '  * Hearts & opponents <faster>; one item\n    over two lines.\n  * A second item.\n\n'
    printf ' -- @KESTRIVAL_MAINTAINER@  %s\n\n' "$day"
    cat "$SOURCE_DIR/packaging/changelog.in"
} >"$repo/packaging/changelog.in"
git_in commit -qam "version $bumped"
release_in "$repo" --plan
[ "$status" -eq 0 ] && [ "$out" = "$(names "$bumped")" ] || problem "version $bumped: status $status, plan '$out', $err"
# With no folder named, the tarball goes into the checkout's build/, which
# git ignores, wherever the script is started from.
tarball=$(cd "$scratch" && "$repo/scripts/release-tarball" 2>/dev/null)
[ "$tarball" = "$(cd "$repo" && pwd -P)/build/kestrival-$bumped.tar.gz" ] || problem "the tarball of $bumped is '$tarball'"
left=$(git -C "$repo" status --porcelain)
[ -z "$left" ] || problem "the tarball left files git neither tracks nor ignores: $left"
[ "$(tar -tzf "$tarball" | head -n 1)" = "kestrival-$bumped/" ] || problem "the tarball of $bumped unpacks elsewhere"

build="$scratch/bumped-build"
"$CMAKE" -S "$repo" -B "$build" -DKESTRIVAL_TESTS=OFF >"$scratch/configure.log" 2>&1 ||
    { tail -n 20 "$scratch/configure.log" >&2; fail "version $bumped does not configure"; }
metainfo="$build/packaging/$APP_ID.metainfo.xml"
# what | what it says | what it must say (the exe's version information
# and the zip's README.txt are made only in a Windows build: scripts/release
# checks them in the zip)
while IFS='|' read -r what says wanted; do
    [ "$says" = "$wanted" ] || problem "version $bumped: the $what says '$says', not '$wanted'"
done <<FOLLOWS
changelog's top entry|$(dpkg-parsechangelog -l "$build/packaging/changelog" -S Version)|$bumped
changelog's day|$(dpkg-parsechangelog -l "$build/packaging/changelog" -S Date)|Fri, 14 Mar 2031 00:00:00 +0000
changelog's entry before|$(dpkg-parsechangelog -l "$build/packaging/changelog" --offset 1 --count 1 -S Version)|$VERSION
AppStream release|$(sed -n 's/.*<release version="\([^"]*\)" date="\([^"]*\)">.*/\1 \2/p' "$metainfo" | head -n 1)|$bumped $day
AppStream release's first item|$(grep -m 1 '<li>' "$metainfo" | sed 's/^ *//')|<li>Hearts &amp; opponents &lt;faster&gt;; one item over two lines.</li>
package's version|$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")|$bumped
package's file name|$(sed -n 's/^set(CPACK_DEBIAN_FILE_NAME "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")|DEB-DEFAULT
FOLLOWS
command -v appstreamcli >/dev/null && { appstreamcli validate --no-net --no-color "$metainfo" >"$scratch/appstream.txt" 2>&1 ||
    problem "the metadata of $bumped does not validate: $(cat "$scratch/appstream.txt")"; }

# The notes and sums, of stand-in files of the bumped version.
notes_dir="$scratch/notes"
mkdir -p "$notes_dir"
size=1000
for name in $(names "$bumped" | head -n 5); do
    head -c "$size" /dev/urandom >"$notes_dir/$name"
    size=$((size * 3 + 17))
done
"$repo/scripts/release-notes" "$notes_dir" 2>"$scratch/err" || problem "release-notes failed: $(cat "$scratch/err")"
sums="$notes_dir/SHA256SUMS"
notes="$notes_dir/RELEASE-NOTES.md"
[ "$(sed -E 's/^[0-9a-f]{64}  //' "$sums")" = "$(names "$bumped" | head -n 5 | LC_ALL=C sort)" ] ||
    problem "SHA256SUMS is not one 'sum  name' line per download, by name: $(cat "$sums")"
(cd "$notes_dir" && sha256sum --quiet -c SHA256SUMS) || problem "sha256sum -c does not accept SHA256SUMS"
printf 'X' | dd of="$notes_dir/kestrival-$bumped-web.zip" bs=1 seek=10 conv=notrunc 2>/dev/null
(cd "$notes_dir" && sha256sum -c SHA256SUMS 2>/dev/null) | grep -qx "kestrival-$bumped-web.zip: FAILED" ||
    problem "sha256sum -c does not catch a changed byte"
[ "$(head -n 1 "$notes")" = "# Kestrival $bumped" ] || problem "the notes begin '$(head -n 1 "$notes")'"
grep -qx "Released on $day." "$notes" || problem "the notes do not give the day $day"
grep -qxF -- '- Hearts & opponents <faster>; one item over two lines.' "$notes" &&
    grep -qxF -- '- A second item.' "$notes" || problem "the notes lack the entry's items: $(cat "$notes")"
grep -qF 'First release' "$notes" && problem "the notes hold an older entry"
for name in $(names "$bumped" | head -n 5); do
    grep -q "^| \`$name\` | [0-9]* KiB ($(stat -c %s "$notes_dir/$name") bytes) | [^|]* |\$" "$notes" ||
        problem "the notes give no size and purpose of $name"
done
grep -q 'sha256sum -c .*SHA256SUMS' "$notes" || problem "the notes do not say how to check the sums"
# A download missing, or a stray file: no notes.
mv "$notes_dir/kestrival-$bumped.tar.gz" "$scratch/away"
"$repo/scripts/release-notes" "$notes_dir" 2>/dev/null && problem "release-notes wrote notes without the tarball"
mv "$scratch/away" "$notes_dir/kestrival-$bumped.tar.gz"
touch "$notes_dir/stray.txt"
"$repo/scripts/release-notes" "$notes_dir" 2>/dev/null && problem "release-notes wrote notes beside a stray file"

end_checks
echo "release: refusals, version $VERSION to $bumped, notes and sums all checked"
