#!/usr/bin/env bash
# The README a newcomer reads first: every picture it shows is in the repo and
# is a screenshot of the whole window, every script it tells them to run is
# there and runnable, its list of packages by kind of work is what
# scripts/setup-deps installs, and it names the licence that LICENSE holds.
set -u
. "$(dirname "$0")/layout.sh"
need identify
readme="$SOURCE_DIR/README.md"
[ -f "$readme" ] || fail "no README.md"

pictures=$(grep -o '!\[[^]]*\]([^)]*)' "$readme" | sed 's/.*(\(.*\))/\1/')
[ -n "$pictures" ] || problem "the README shows no pictures"
for screen in title playing game-over; do
    printf '%s\n' "$pictures" | grep -qx "docs/screenshots/$screen.png" ||
        problem "the README does not show docs/screenshots/$screen.png"
done
for picture in $pictures; do
    if [ ! -f "$SOURCE_DIR/$picture" ]; then
        problem "the README shows $picture, which is not in the repo"
    elif [ "$(identify -format '%m %wx%h' "$SOURCE_DIR/$picture" 2>/dev/null)" != "PNG 700x500" ]; then
        problem "$picture is not a PNG of the 700x500 window: $(identify "$SOURCE_DIR/$picture" 2>&1)"
    fi
done

for script in $(grep -o 'scripts/[a-z-]*' "$readme" | sort -u); do
    [ -x "$SOURCE_DIR/$script" ] || problem "the README names $script, which is missing or not executable"
done

# "- `group`, what for: `package package ...`" in the Dependencies section.
dependencies=$(awk '/^## Dependencies/ { inside = 1; next } /^## / { inside = 0 } inside' "$readme")
for group in build test windows web; do
    listed=$(printf '%s\n' "$dependencies" | sed -n "s/^- \`$group\`[^:]*: \`\(.*\)\`\$/\1/p" | tr ' ' '\n' | sort)
    installed=$("$SOURCE_DIR/scripts/setup-deps" --list "$group" | sort)
    [ -n "$installed" ] && [ "$listed" = "$installed" ] ||
        problem "the README lists for '$group': $(echo $listed); setup-deps installs: $(echo $installed)"
done
for script in play test; do
    groups=$(sed -n 's|^[[:space:]]*scripts/setup-deps ||p' "$SOURCE_DIR/scripts/$script")
    printf '%s\n' "$dependencies" | grep -q "\`scripts/$script\` installs $(printf '%s' "$groups" | sed 's/\([a-z]*\)/`\1`/g; s/` `/` and `/g')[,)]" ||
        problem "the README does not say that scripts/$script installs '$groups'"
done

grep -q 'This notice may not be removed or altered from any source distribution' "$SOURCE_DIR/LICENSE" ||
    problem "LICENSE is missing or not the zlib licence"
awk '/^## Licence/ { inside = 1; next } /^## / { inside = 0 } inside' "$readme" | grep -q 'zlib licence (see `LICENSE`)' ||
    problem "the README has no Licence section naming the zlib licence and LICENSE"

end_checks
echo "README: pictures, scripts, packages and licence all match"
