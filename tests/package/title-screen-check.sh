# Shared by the package tests that start the real game: source it after
# layout.sh.
#
#   title_screen_check SCRATCH DIR CMD...
#
# starts CMD from the folder DIR on a headless display of its own, checks
# that the title screen is drawn from the game's own pictures and font (the
# window tests' title_check) and that the window's WM_CLASS names the menu
# entry (docks group the two by it), then presses Escape, which must end the
# game with status 0. Each fault is a problem (tests/support/fail.sh);
# returns 77 when a tool it needs is missing. The screenshot waits for the
# game's own frames, counted by the present counter
# (tests/support/PresentCounterPreload.cpp as PRESENT_COUNTER, preloaded), not for a time: a busy machine only makes
# the wait longer.

title_screen_check() {
    local scratch=$1 dir=$2
    shift 2
    local tool
    for tool in Xvfb xdotool import convert xprop; do
        command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; return 77; }
    done
    . "$XVFB_HELPERS" || { problem "cannot read $XVFB_HELPERS"; return 1; }
    . "$SOURCE_DIR/tests/support/title-check.sh" || { problem "cannot read the title check"; return 1; }
    # The title is compared with the one this build's own screen draws.
    export KESTRIVAL_FRAME_CHECK=$FRAME_CHECK KESTRIVAL_FRAME_REFERENCE=$BUILD_DIR
    [ -r "$PRESENT_COUNTER" ] ||
        { problem "no present counter at $PRESENT_COUNTER (build its target, kestrival_present_counter)"; return 1; }
    mkdir -p "$scratch"
    # In a subshell, so its display and game end with it whatever happens.
    (
        trap xvfb_stop EXIT
        xvfb_start || exit 1
        errors="$scratch/game-stderr.txt"
        presents="$scratch/presents.log"
        rm -f "$presents"
        game_start "$dir" env LD_PRELOAD="$PRESENT_COUNTER" KESTRIVAL_PRESENT_LOG="$presents" "$@" 2>"$errors" ||
            fail "the game did not open its window: $(cat "$errors")"
        # Three frames of the title presented: the first may go to a window
        # that is still being mapped.
        shown=0
        for _ in $(seq 600); do
            kill -USR1 "$GAME_PID" 2>/dev/null || break
            sleep 0.05
            shown=$(sed -n 's/^presents=\([0-9]*\) .*/\1/p' "$presents" 2>/dev/null)
            [ "${shown:-0}" -ge 3 ] && break
        done
        [ "${shown:-0}" -ge 3 ] || fail "the game presented ${shown:-no} frames in 30 s: $(cat "$errors")"
        shot="$scratch/title.png"
        game_shot "$shot" || fail "no screenshot"

        PROBLEMS=0
        # The logo comes from res/logo.png, the prompt from res/font.ttf: both
        # must have been found from the data folder.
        title_check "$shot" || problem "not the title screen: $TITLE_PROBLEM"
        wm_class=$(game_wm_class)
        [ "$wm_class" = "\"$APP_ID\", \"$APP_ID\"" ] ||
            problem "the window's class is not the menu entry's $APP_ID: $wm_class"
        if grep -q 'cannot load' "$errors"; then
            problem "the game missed files: $(grep 'cannot load' "$errors")"
        fi

        xdotool key --window "$GAME_WINDOW" Escape
        if game_wait_exit 10; then
            [ "$GAME_STATUS" = 0 ] || problem "Escape on the title screen ended the game with status $GAME_STATUS"
        else
            problem "Escape did not end the game"
        fi
        [ "$PROBLEMS" -eq 0 ] || { echo "screenshot: $shot" >&2; exit 1; }
        echo "title screen drawn: $FRAME_RESULT"
    )
    local status=$?
    [ "$status" -eq 0 ] || problem "the title screen check failed for $*"
    return 0
}
