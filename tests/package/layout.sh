# Shared by the package tests: the settings of this build and a check of an
# installed tree. Source it; needs KESTRIVAL_TEST_CONFIG to name the settings
# file that CMake writes.

# shellcheck disable=SC1090
. "$KESTRIVAL_TEST_CONFIG"

# The files the game opens, by the names its code uses. Kept here by hand, not
# taken from the build, so a picture the build forgets to install shows up.
GAME_FILES="background.png player.png opponent.png heart.png damage.png logo.png font.ttf"

FAILURES=0
fail() {
    echo "FAIL: $*" >&2
    FAILURES=$((FAILURES + 1))
}

# check_layout PREFIX: everything a player needs, where the launcher, the menu
# and the manual expect it, under one install prefix (an unpacked package's
# usr/ or a local install's prefix).
check_layout() {
    local prefix=$1
    local data="$prefix/$DATA_DIR"

    [ -f "$prefix/$BIN_DIR/kestrival" ] && [ -x "$prefix/$BIN_DIR/kestrival" ] ||
        fail "no executable launcher at $BIN_DIR/kestrival"
    head -n 1 "$prefix/$BIN_DIR/kestrival" | grep -q '^#!' ||
        fail "the launcher at $BIN_DIR/kestrival is not a script"
    file -b "$data/kestrival" | grep -q '^ELF .*executable' ||
        fail "no game executable at $DATA_DIR/kestrival: $(file -b "$data/kestrival")"
    # A build-tree run path would make the installed game load libraries
    # from wherever it was built.
    if readelf -d "$data/kestrival" 2>/dev/null | grep -E 'RPATH|RUNPATH' | grep -qF "$BUILD_DIR"; then
        fail "the installed game has a run path into the build folder"
    fi

    local name
    for name in $GAME_FILES; do
        [ -e "$data/res/$name" ] || fail "res/$name is missing (or a broken link)"
    done
    if [ "$FONT_INSTALL" = link ]; then
        [ "$(readlink "$data/res/font.ttf")" = "$FONT_SOURCE" ] ||
            fail "res/font.ttf should link to $FONT_SOURCE, is $(readlink "$data/res/font.ttf" || echo 'no link')"
    else
        [ -f "$data/res/font.ttf" ] && [ ! -L "$data/res/font.ttf" ] || fail "res/font.ttf should be a copy"
        cmp -s "$data/res/font-licence.txt" "$FONT_LICENSE_FILE" ||
            fail "the font's licence text is not beside the copied font"
    fi

    # The menu entry must name what is installed: the launcher on the PATH and
    # an icon of the theme.
    local desktop="$prefix/$APPS_DIR/kestrival.desktop"
    cmp -s "$desktop" "$DESKTOP_SOURCE" || fail "the installed menu entry differs from $DESKTOP_SOURCE"
    local exec icon
    exec=$(sed -n 's/^Exec=//p' "$desktop")
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    [ "$exec" = kestrival ] && [ -x "$prefix/$BIN_DIR/$exec" ] ||
        fail "the menu entry runs '$exec', which is not the installed launcher"

    # The icon's folder must tell its real size, or themes scale it wrongly.
    local size icons
    size=$(identify -format '%wx%h' "$ICON_SOURCE")
    icons=$(cd "$prefix/$ICON_THEME_DIR" 2>/dev/null && find . -name "$icon.png" | sed 's|^\./||')
    [ "$icons" = "$size/apps/$icon.png" ] ||
        fail "the icon should be at $ICON_THEME_DIR/$size/apps/$icon.png only, found: ${icons:-nothing}"
    cmp -s "$prefix/$ICON_THEME_DIR/$size/apps/$icon.png" "$ICON_SOURCE" ||
        fail "the installed icon is not the one the art tool drew"

    local man="$prefix/$MAN_DIR/kestrival.6"
    if [ -f "$man.gz" ]; then
        gzip -dc "$man.gz" | cmp -s - "$MANUAL" || fail "the compressed manual page is not the built one"
    elif [ -f "$man" ]; then
        cmp -s "$man" "$MANUAL" || fail "the manual page is not the built one"
    else
        fail "no manual page in $MAN_DIR"
    fi
}
