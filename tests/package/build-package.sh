#!/usr/bin/env bash
# Builds the .deb from this build folder into a scratch folder, the way a
# player would (cpack -G DEB), so the tests after it unpack a real package.
set -u
. "$(dirname "$0")/layout.sh"
out=$1

command -v dpkg-shlibdeps >/dev/null || { echo "skipped: dpkg-shlibdeps (package dpkg-dev) is missing"; exit 77; }
command -v dpkg-deb >/dev/null || { echo "skipped: dpkg-deb is missing"; exit 77; }

rm -rf "$out"
mkdir -p "$out"
"$CPACK" -G DEB --config "$CPACK_CONFIG" -B "$out" || fail "cpack failed"

# Exactly one, so the tests after this one cannot pick up a stale package.
debs=("$out"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb in $out, found: ${debs[*]}"
rm -rf "$out/_CPack_Packages"
echo "built ${debs[0]}"
