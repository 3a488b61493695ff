#!/usr/bin/env bash
# A distribution maintainer's build of the release tarball, with the tests on
# as Debian builds by default: the tarball as the orig tarball, a minimal
# debian/ written here (debhelper 13, dh with the cmake build system, no
# overrides; the project ships none), dpkg-buildpackage -us -uc, then
# lintian on what it made. Passes when the package is built, every test
# passed or was skipped with its reason, and lintian finds no error and no
# warning. The build runs as on a build machine: no display, no session,
# HOME where debhelper puts it.
#
#   tests/package/maintainer-build.sh TARBALL SCRATCH [JOBS]
#
# TARBALL is kestrival-<version>.tar.gz (scripts/release-tarball); everything
# is written in SCRATCH, which is emptied first; JOBS (default 4) is the
# build's parallel=. scripts/release runs it.
set -u
tarball=$1
scratch=$2
jobs=${3:-4}
. "$(dirname "$0")/../support/fail.sh"
for tool in dpkg-buildpackage dh lintian; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup-deps test installs it)"
done
name=$(basename "$tarball")
version=${name#kestrival-}
version=${version%.tar.gz}
[ "$name" = "kestrival-$version.tar.gz" ] && [ -n "$version" ] || fail "$tarball is no kestrival-<version>.tar.gz"

rm -rf "$scratch"
mkdir -p "$scratch"
scratch=$(cd "$scratch" && pwd -P)
cp "$tarball" "$scratch/kestrival_$version.orig.tar.gz" || fail "cannot copy $tarball"
tar -xzf "$tarball" -C "$scratch" || fail "cannot unpack $tarball"
tree="$scratch/kestrival-$version"
[ -f "$tree/CMakeLists.txt" ] || fail "$name does not unpack into kestrival-$version/"
[ ! -e "$tree/debian" ] || fail "the tarball ships a debian/ folder: it is the distribution's"

# Who maintains the package and which package the font comes from, as the
# project's build names them.
maintainer=$(sed -n 's/^set(KESTRIVAL_MAINTAINER "\([^"]*\)".*/\1/p' "$tree/cmake/Install.cmake")
font_package=$(sed -n 's/^set(KESTRIVAL_FONT_PACKAGE "\([^"]*\)".*/\1/p' "$tree/cmake/Assets.cmake")
[ -n "$maintainer" ] && [ -n "$font_package" ] || fail "no maintainer or font package in the tarball's cmake/"
# The day of the release's changelog entry.
day=$(sed -n 's/^ -- .*  \([0-9]\{4\}-[0-9][0-9]-[0-9][0-9]\)$/\1/p' "$tree/packaging/changelog.in" | head -n 1)
[ -n "$day" ] || fail "no day in the top entry of packaging/changelog.in"

mkdir -p "$tree/debian/source"
echo "3.0 (quilt)" >"$tree/debian/source/format"
printf '#!/usr/bin/make -f\n%%:\n\tdh $@ --buildsystem=cmake\n' >"$tree/debian/rules"
chmod +x "$tree/debian/rules"
cat >"$tree/debian/changelog" <<EOF
kestrival ($version-1) unstable; urgency=medium

  * Package of the release $version.

 -- $maintainer  $(LC_ALL=C date -u -R -d "$day")
EOF
# What the build and its tests need; the tools some tests start are
# nocheck-only, and without them those tests skip.
cat >"$tree/debian/control" <<EOF
Source: kestrival
Section: games
Priority: optional
Maintainer: $maintainer
Rules-Requires-Root: no
Build-Depends: debhelper-compat (= 13),
               cmake,
               pkg-config,
               libsdl2-dev,
               libsdl2-image-dev,
               libsdl2-ttf-dev,
               libspng-dev,
               zlib1g-dev,
               $font_package,
               fonttools,
               libgtest-dev,
               desktop-file-utils <!nocheck>,
               file <!nocheck>,
               imagemagick <!nocheck>,
               x11-utils <!nocheck>,
               xdotool <!nocheck>,
               xvfb <!nocheck>
Standards-Version: 4.6.2
Homepage: https://kestrival.org/

Package: kestrival
Architecture: any
Depends: \${misc:Depends}, \${shlibs:Depends}
Recommends: libdecor-0-plugin-1-cairo | libdecor-0-plugin-1
Description: small arcade game of dodging and collecting hearts
 Kestrival is a single-player 2D arcade game: steer a figure across the
 field with W, A, S and D, dodge the opponents that cross it and pick up
 hearts to win back lost health.
EOF
{
    cat <<EOF
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Kestrival
Upstream-Contact: $maintainer
Source: https://kestrival.org/
Comment: The package's res/font.ttf is cut at build time from
 $font_package's DejaVu Sans Bold and keeps that font's licence (see
 /usr/share/doc/$font_package/copyright).

Files: *
Copyright: $(sed -n 's/^Copyright (c) //p' "$tree/LICENSE" | head -n 1)
License: Zlib

License: Zlib
EOF
    sed -n '/^This software/,$p' "$tree/LICENSE" | sed 's/^$/./; s/^/ /'
} >"$tree/debian/copyright"

# No display, no session, no sign of the caller's desktop: what a build
# machine gives.
log="$scratch/dpkg-buildpackage.log"
start=$SECONDS
(cd "$tree" && env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER -u DBUS_SESSION_BUS_ADDRESS \
    DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc) >"$log" 2>&1
status=$?
took=$((SECONDS - start))
echo "dpkg-buildpackage took $took s (its log: $log)"
tests=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
[ -n "$tests" ] || { tail -n 40 "$log" >&2; fail "dpkg-buildpackage ran no tests (status $status)"; }
if [ "$status" -ne 0 ]; then
    sed -n '/The following tests FAILED:/,/^Errors while running CTest/p' "$log" >&2
    tail -n 20 "$log" >&2
    fail "dpkg-buildpackage failed with status $status: $tests"
fi
echo "tests: $tests"

# Every test that did not run was skipped, and said why in its output
# (CTest prints it with the test's number before each line).
not_run=$(sed -n '/The following tests did not run:/,/^$/p' "$log" | sed -n 's/^[[:space:]]*\([0-9]*\) - \(.*\)$/\1 \2/p')
unexplained=0
while read -r number rest; do
    [ -n "$number" ] || continue
    test_name=${rest% (*}
    why=${rest##* (}
    why=${why%)}
    if [ "$why" != Skipped ]; then
        problem "$test_name did not run: $why"
        unexplained=$((unexplained + 1))
        continue
    fi
    # GoogleTest says "Skipped" on one line and why on its next one.
    reason=$(awk -v prefix="$number: " '
        index($0, prefix) != 1 { next }
        { line = substr($0, length(prefix) + 1) }
        found { print found " " line; found = ""; exit }
        line ~ /SKIP|[Ss]kipped/ && line !~ /^Test command:/ {
            if (line !~ /: Skipped$/) { print line; exit }
            found = line
        }
        END { if (found) print found }' "$log" | head -n 1)
    if [ -z "$reason" ]; then
        problem "$test_name was skipped without saying why"
        unexplained=$((unexplained + 1))
    else
        echo "skipped: $test_name: $reason"
    fi
done <<<"$not_run"
[ "$unexplained" -eq 0 ] || fail "$unexplained tests did not run or gave no reason"

changes="$scratch/kestrival_${version}-1_$(dpkg --print-architecture).changes"
[ -f "$changes" ] || fail "dpkg-buildpackage made no $(basename "$changes")"
ls "$scratch"/kestrival_"$version"-1_*.deb >/dev/null 2>&1 || fail "dpkg-buildpackage made no .deb"

# The source and binary packages both. One tag is left out: a first
# package upload closes the bug that asked for it, and there is none.
HOME="$scratch" lintian --pedantic --display-info --no-cfg --suppress-tags initial-upload-closes-no-bugs \
    "$changes" >"$scratch/lintian.txt" 2>&1
cat "$scratch/lintian.txt"
! grep -E '^(E|W): ' "$scratch/lintian.txt" >/dev/null || fail "lintian finds errors or warnings (above)"
echo "maintainer's build: $(basename "$changes") in $took s, $tests, lintian clean"
