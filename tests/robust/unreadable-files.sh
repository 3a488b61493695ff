#!/usr/bin/env bash
# The robust tests' cases of files without read permission (*_unreadable),
# which the program's other CTest entries leave out: root reads such a file
# all the same, so run as root they run as an unprivileged user, nobody's
# uid and group through setpriv, with no other groups and a scratch folder
# of that user's. Where no such user can be had (no user nobody, no
# setpriv, a root that may not change its uid, a build that user cannot
# read), they are skipped with the reason.
#
#   unreadable-files.sh PROGRAM   (run from the build folder, where res/ lies)
set -u
source "$(dirname "$0")/../support/fail.sh"
program=$1
run=("$program" "--gtest_filter=*_unreadable")
skip() {
  echo "skipped: run as root, and $*"
  exit 77
}

if [ "$(id -u)" -eq 0 ]; then
  uid=$(id -u nobody 2>/dev/null) && gid=$(id -g nobody 2>/dev/null) ||
    skip "there is no user nobody to run the unreadable-file cases as"
  command -v setpriv >/dev/null || skip "there is no setpriv (util-linux) to become nobody with"
  as_nobody=(setpriv --reuid="$uid" --regid="$gid" --clear-groups --)
  "${as_nobody[@]}" true 2>/dev/null || skip "setpriv may not become nobody (uid $uid) here"
  "${as_nobody[@]}" test -x "$program" 2>/dev/null && unread=$("${as_nobody[@]}" find res ! -readable -print -quit 2>&1) &&
    [ -z "$unread" ] || skip "nobody (uid $uid) cannot run $program or read all of res/ (${unread:-the program})"
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  chown "$uid:$gid" "$scratch"
  run=("${as_nobody[@]}" env TMPDIR="$scratch" HOME="$scratch" "${run[@]}")
  echo "as root: the cases run as nobody (uid $uid, gid $gid), their scratch folders in $scratch"
fi
out=$("${run[@]}" 2>&1)
status=$?
printf '%s\n' "$out"
[ "$status" -eq 0 ] || exit "$status"
# A case renamed away, or one that skipped, would leave the files untried.
if grep -q '^\[  SKIPPED \]' <<<"$out"; then
  echo "skipped: the unreadable-file cases skipped (their reason above)"
  exit 77
fi
grep -Eq '^\[  PASSED  \] [1-9][0-9]* tests?[.]' <<<"$out" || fail "no unreadable-file case ran (${run[*]})"
