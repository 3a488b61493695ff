# Shared by the package tests: the settings of this build and a check of an
# installed tree. Source it; needs KESTRIVAL_TEST_CONFIG to name the settings
# file that CMake writes.

# shellcheck disable=SC1090
. "$KESTRIVAL_TEST_CONFIG"

# The files the game opens, by the names its code uses. Kept here by hand, not
# taken from the build, so a picture the build forgets to install shows up.
GAME_FILES="background.png player.png opponent.png heart.png damage.png logo.png font.ttf"

# The scripts' job count (kestrival_jobs). Then the tests' failures: fail
# ends the test; problem names a fault and goes on, so one run lists every
# fault of a tree, and end_checks then fails the test.
. "$SOURCE_DIR/scripts/lib/common.sh"
. "$(dirname "${BASH_SOURCE[0]}")/../support/fail.sh"

# need TOOL...: where a tool the test starts is missing, as in a
# distribution's build that installs only what the build needs, the test
# skips (status 77) and names it.
need() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null ||
            { echo "skipped: $tool is missing (scripts/setup-deps test installs it)"; exit 77; }
    done
}
# built_deb: prints the package this build made (in DEB_DIR); fails the test
# without one.
built_deb() {
    local deb
    deb=$(ls "$DEB_DIR"/*.deb 2>/dev/null | head -n 1)
    [ -n "$deb" ] || fail "no package in $DEB_DIR"
    echo "$deb"
}
# What check_layout reads the installed files with.
LAYOUT_TOOLS="file identify readelf"

# check_layout PREFIX LAUNCHER_DIR: everything a player needs, where the
# launcher, the menu, software centres and man expect it, under one install
# prefix (an unpacked package's usr/ or a local install's prefix), with the
# launcher in PREFIX/LAUNCHER_DIR (games or bin).
check_layout() {
    local prefix=$1 launcher_dir=$2
    local data="$prefix/$DATA_DIR"
    local program="$prefix/$PROGRAM_DIR/kestrival"
    local launcher="$prefix/$launcher_dir/kestrival"

    [ -f "$launcher" ] && [ -x "$launcher" ] || problem "no executable launcher at $launcher_dir/kestrival"
    head -n 1 "$launcher" | grep -q '^#!' || problem "the launcher at $launcher_dir/kestrival is not a script"
    local other
    for other in bin games; do
        [ "$other" = "$launcher_dir" ] || [ ! -e "$prefix/$other/kestrival" ] ||
            problem "a second launcher at $other/kestrival, besides $launcher_dir/kestrival"
    done
    file -b "$program" | grep -q '^ELF .*executable' ||
        problem "no game executable at $PROGRAM_DIR/kestrival: $(file -b "$program")"
    # A build-tree run path would make the installed game load libraries
    # from wherever it was built.
    if readelf -d "$program" 2>/dev/null | grep -E 'RPATH|RUNPATH' | grep -qF "$BUILD_DIR"; then
        problem "the installed game has a run path into the build folder"
    fi
    # The program is machine code, the data folder holds only data.
    local stray
    stray=$(find "$data" -type f -exec file -b {} + 2>/dev/null | grep '^ELF' | head -n 1)
    [ -z "$stray" ] || problem "machine code in $DATA_DIR: $stray"

    local name
    for name in $GAME_FILES; do
        [ -e "$data/res/$name" ] || problem "res/$name is missing (or a broken link)"
    done
    if [ "$FONT_INSTALL" = link ]; then
        [ "$(readlink "$data/res/font.ttf")" = "$FONT_SOURCE" ] ||
            problem "res/font.ttf should link to $FONT_SOURCE, is $(readlink "$data/res/font.ttf" || echo 'no link')"
    else
        [ -f "$data/res/font.ttf" ] && [ ! -L "$data/res/font.ttf" ] || problem "res/font.ttf should be a copy"
    fi

    # The licences and the changelog, where Debian looks for them.
    cmp -s "$prefix/$DOC_DIR/copyright" "$COPYRIGHT" || problem "no copyright file (the built one) in $DOC_DIR"
    gzip -dc "$prefix/$DOC_DIR/changelog.gz" 2>/dev/null | cmp -s - "$CHANGELOG" ||
        problem "no compressed changelog (the built one) in $DOC_DIR"

    # The menu entry must name what is installed: the launcher on the PATH and
    # an icon of the theme; the metadata names the same entry and icon.
    local desktop="$prefix/$APPS_DIR/$APP_ID.desktop"
    cmp -s "$desktop" "$DESKTOP_SOURCE" || problem "the installed menu entry differs from $DESKTOP_SOURCE"
    cmp -s "$prefix/$METAINFO_DIR/$APP_ID.metainfo.xml" "$METAINFO" ||
        problem "the installed AppStream metadata is not $METAINFO"
    local exec icon
    exec=$(sed -n 's/^Exec=//p' "$desktop")
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    [ "$exec" = kestrival ] && [ -x "$prefix/$launcher_dir/$exec" ] ||
        problem "the menu entry runs '$exec', which is not the installed launcher"
    [ "$icon" = "$ICON_NAME" ] || problem "the menu entry's icon is '$icon', not $ICON_NAME"

    # Every size, each in the folder of its real size, or themes scale it
    # wrongly; and nothing else of ours in the theme.
    local size found expected=""
    for size in $ICON_SIZES; do
        expected="$expected${size}x$size/apps/$icon.png"$'\n'
        local png="$prefix/$ICON_THEME_DIR/${size}x$size/apps/$icon.png"
        if [ ! -f "$png" ]; then
            problem "no ${size}x$size icon"
            continue
        fi
        [ "$(identify -format '%m %wx%h' "$png")" = "PNG ${size}x$size" ] ||
            problem "the ${size}x$size icon is $(identify -format '%m %wx%h' "$png")"
        cmp -s "$png" "$ICON_BUILD_DIR/$size/kestrival.png" ||
            problem "the ${size}x$size icon is not the one the art tool drew"
    done
    found=$(cd "$prefix/$ICON_THEME_DIR" 2>/dev/null && find . -type f | sed 's|^\./||' | sort)
    [ "$found" = "$(printf '%s' "$expected" | sort)" ] ||
        problem "the icon theme holds: $(echo $found), expected: $(echo $expected)"

    local man="$prefix/$MAN_DIR/kestrival.6"
    if [ -f "$man.gz" ]; then
        gzip -dc "$man.gz" | cmp -s - "$MANUAL" || problem "the compressed manual page is not the built one"
    elif [ -f "$man" ]; then
        cmp -s "$man" "$MANUAL" || problem "the manual page is not the built one"
    else
        problem "no manual page in $MAN_DIR"
    fi
}
