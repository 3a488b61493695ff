#!/usr/bin/env bash
# The .deb as Debian's archive would judge it: lintian --pedantic finds no
# error and no warning. The info and pedantic tags it still gives are
# printed, so the log shows them.
set -u
. "$(dirname "$0")/layout.sh"
scratch=$1
deb=$(built_deb) || exit 1
command -v lintian >/dev/null || { echo "skipped: lintian is missing"; exit 77; }

rm -rf "$scratch"
mkdir -p "$scratch"

# run_lintian DEB: the tags, one a line, in $scratch/report; sets status
# (0 clean, 2 with errors, anything else: lintian itself failed).
run_lintian() {
    # Its own home, so lintian's user settings cannot change the verdict.
    HOME="$scratch" lintian --pedantic --display-info --display-experimental --no-cfg "$1" \
        >"$scratch/report" 2>"$scratch/stderr"
    status=$?
    grep -v 'running with root privileges' "$scratch/stderr" >&2
}

run_lintian "$deb"
[ "$status" -eq 0 ] || problem "lintian ended with status $status"
tags=$(cat "$scratch/report")
bad=$(printf '%s\n' "$tags" | grep -E '^(E|W): ')
[ -z "$bad" ] || problem "lintian errors or warnings:"$'\n'"$bad"

# The same package without its copyright file: lintian must see that, or
# the clean report above proves nothing.
dpkg-deb -R "$deb" "$scratch/unpacked" || fail "dpkg-deb -R failed"
rm "$scratch/unpacked/usr/$DOC_DIR/copyright"
(cd "$scratch/unpacked/DEBIAN" && grep -v " usr/$DOC_DIR/copyright\$" md5sums >md5sums.new && mv md5sums.new md5sums)
dpkg-deb --root-owner-group -b "$scratch/unpacked" "$scratch/broken.deb" >/dev/null ||
    fail "dpkg-deb -b failed"
run_lintian "$scratch/broken.deb"
grep -q '^E: kestrival: no-copyright-file' "$scratch/report" ||
    problem "lintian missed the removed copyright file: $(cat "$scratch/report")"

end_checks
echo "lintian: no errors or warnings; remaining tags:"
printf '%s\n' "$tags"
