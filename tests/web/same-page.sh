#!/usr/bin/env bash
# The page's folder is the same bytes when the page is built again, later,
# into another folder: builds it once more with scripts/build-web (the game
# only, the libraries from the cache) and compares every file. Prints the
# files that differ, or are only in one of the two.
#
#   tests/web/same-page.sh PAGE_FOLDER NATIVE_BUILD [SCRATCH]
#
# PAGE_FOLDER is a built page (FOLDER/game/web of scripts/build-web),
# NATIVE_BUILD the native build its pictures came from (--assets-from),
# SCRATCH the folder for the second build (default build-web-again).
set -euo pipefail
. "$(dirname "$0")/../../scripts/lib/common.sh"
repo=$KESTRIVAL_ROOT
[ $# -ge 2 ] || { say "usage: tests/web/same-page.sh PAGE_FOLDER NATIVE_BUILD [SCRATCH]"; exit 2; }
first=$(cd "$1" && pwd)
native=$(cd "$2" && pwd)
scratch=${3:-$repo/build-web-again}
[ -f "$first/index.html" ] || fail "$first holds no page"

rm -rf "$scratch"
mkdir -p "$scratch"
start=$SECONDS
again=$("$repo/scripts/build-web" --assets-from "$native" "$scratch" 2>"$scratch/build.log" | tail -n 1) ||
  { tail -n 20 "$scratch/build.log" >&2; fail "the second build failed"; }

problems=0
names_first=$(cd "$first" && find . -type f | sort)
names_again=$(cd "$again" && find . -type f | sort)
if [ "$names_first" != "$names_again" ]; then
  say "the two folders hold different files:"
  diff <(echo "$names_first") <(echo "$names_again") >&2 || true
  problems=1
fi
for name in $names_first; do
  [ -f "$again/$name" ] || continue
  if ! cmp -s "$first/$name" "$again/$name"; then
    say "${name#./} differs: $(cmp "$first/$name" "$again/$name" 2>&1 | head -n 1)"
    problems=1
  fi
done
[ "$problems" -eq 0 ] || fail "the page built again in $again is not the same"
echo "same-page: $(echo "$names_first" | wc -l) files, the same bytes when built again in another folder ($((SECONDS - start)) s)"
rm -rf "$scratch"
