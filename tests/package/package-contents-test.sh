#!/usr/bin/env bash
# The .deb as dpkg sees it: its control fields, who owns its files, and an
# unpacked tree that holds everything the game, the menu and man need.
set -u
. "$(dirname "$0")/layout.sh"
need $LAYOUT_TOOLS
scratch=$1
deb=$(built_deb) || exit 1

[ "$(dpkg-deb -f "$deb" Package)" = kestrival ] || problem "package name is '$(dpkg-deb -f "$deb" Package)'"
[ "$(dpkg-deb -f "$deb" Section)" = games ] || problem "section is '$(dpkg-deb -f "$deb" Section)'"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] ||
    problem "architecture is '$(dpkg-deb -f "$deb" Architecture)'"

# The libraries come from dpkg-shlibdeps reading the executable; the font is
# only named when the package links to it instead of carrying it.
depends=$(dpkg-deb -f "$deb" Depends)
has_dependency() { printf '%s\n' "$depends" | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qx "$1"; }
for dep in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libspng0 libc6; do
    has_dependency "$dep" || problem "Depends lacks $dep: $depends"
done
# libspng decodes the pictures; the game calls nothing of SDL2_image.
! has_dependency libsdl2-image-2.0-0 || problem "Depends names libsdl2-image-2.0-0: $depends"
if [ "$FONT_INSTALL" = link ]; then
    has_dependency "$FONT_PACKAGE" || problem "the font is a link, but Depends lacks $FONT_PACKAGE: $depends"
elif has_dependency "$FONT_PACKAGE"; then
    problem "the font is carried, yet Depends names $FONT_PACKAGE"
fi

# A Wayland window's title bar and close button come from libdecor's plugin.
recommends=$(dpkg-deb -f "$deb" Recommends)
printf '%s\n' "$recommends" | tr ',|' '\n\n' | sed 's/^ *//; s/ .*//' | grep -qx libdecor-0-plugin-1-cairo ||
    problem "Recommends lacks libdecor-0-plugin-1-cairo: $recommends"

[ "$(dpkg-deb -f "$deb" Version)" = "$VERSION" ] || problem "version is '$(dpkg-deb -f "$deb" Version)'"
[ "$(dpkg-deb -f "$deb" Maintainer)" = "$MAINTAINER" ] || problem "maintainer is '$(dpkg-deb -f "$deb" Maintainer)'"

# Everything lies under /usr and belongs to root, whoever built the package.
listing=$(dpkg-deb -c "$deb")
outside=$(printf '%s\n' "$listing" | awk '{print $6}' | grep -v -e '^\./$' -e '^\./usr/' )
[ -z "$outside" ] || problem "files outside /usr: $outside"
printf '%s\n' "$listing" | awk '{print $6}' | grep -q '^\./usr/local/' && problem "files under /usr/local"
owners=$(printf '%s\n' "$listing" | awk '{print $2}' | sort -u)
[ "$owners" = root/root ] || problem "files owned by: $owners"

rm -rf "$scratch"
mkdir -p "$scratch"
dpkg-deb -x "$deb" "$scratch/root" || fail "dpkg-deb -x failed"
# Debian's games layout: the launcher in /usr/games, nothing on /usr/bin.
check_layout "$scratch/root/usr" games
[ ! -e "$scratch/root/usr/bin" ] || problem "the package has a usr/bin: $(ls "$scratch/root/usr/bin")"
[ "$PROGRAM_DIR" = lib/games/kestrival ] && [ "$DATA_DIR" = share/games/kestrival ] ||
    problem "the program and data folders are $PROGRAM_DIR and $DATA_DIR, not Debian's games folders"

end_checks
echo "package contents: all checks passed"
