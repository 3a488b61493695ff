# Shared by the package tests that start the real game: source it after
# layout.sh.
#
#   title_screen_check SCRATCH DIR CMD...
#
# starts CMD from the folder DIR on a headless display of its own, checks
# that the title screen is drawn from the game's own pictures and font and
# that the window's WM_CLASS names the menu entry (docks group the two by it),
# then presses Escape, which must end the game with status 0. Problems go
# through fail; returns 77 when a tool it needs is missing. The screenshot
# waits for the game's own frames, counted by the present counter of bench/
# (PRESENT_COUNTER, preloaded), not for a time: a busy machine only makes
# the wait longer.

title_screen_check() {
    local scratch=$1 dir=$2
    shift 2
    local tool
    for tool in Xvfb xdotool import convert xprop; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; return 77; }
    done
    . "$XVFB_HELPERS" || { fail "cannot read $XVFB_HELPERS"; return 1; }
    [ -r "$PRESENT_COUNTER" ] ||
        { fail "no present counter at $PRESENT_COUNTER (build its target, kestrival_present_counter)"; return 1; }
    mkdir -p "$scratch"
    # In a subshell, so its display and game end with it whatever happens.
    (
        trap xvfb_stop EXIT
        xvfb_start || exit 1
        errors="$scratch/game-stderr.txt"
        presents="$scratch/presents.log"
        rm -f "$presents"
        if ! game_start "$dir" env LD_PRELOAD="$PRESENT_COUNTER" KESTRIVAL_PRESENT_LOG="$presents" "$@" 2>"$errors"; then
            echo "FAIL: the game did not open its window: $(cat "$errors")" >&2
            exit 1
        fi
        # Three frames of the title presented: the first may go to a window
        # that is still being mapped.
        shown=0
        for _ in $(seq 600); do
            kill -USR1 "$GAME_PID" 2>/dev/null || break
            sleep 0.05
            shown=$(sed -n 's/^presents=\([0-9]*\) .*/\1/p' "$presents" 2>/dev/null)
            [ "${shown:-0}" -ge 3 ] && break
        done
        [ "${shown:-0}" -ge 3 ] ||
            { echo "FAIL: the game presented ${shown:-no} frames in 30 s: $(cat "$errors")" >&2; exit 1; }
        shot="$scratch/title.png"
        game_shot "$shot" || { echo "FAIL: no screenshot" >&2; exit 1; }

        # Share of pixels in a rectangle that are not black.
        lit() {
            convert "$shot" -crop "$1" +repage -fill white +opaque black -colorspace gray -format '%[fx:mean]' info:
        }
        at_least() { awk -v v="$1" -v min="$2" 'BEGIN { exit !(v >= min) }'; }

        problems=0
        [ "$(identify -format '%wx%h' "$shot")" = 700x500 ] ||
            { echo "FAIL: the window is $(identify -format '%wx%h' "$shot")" >&2; problems=1; }
        # The logo comes from res/logo.png, the prompt from res/font.ttf: both
        # must have been found from the data folder.
        logo=$(lit 230x125+235+100)
        at_least "$logo" 0.10 || { echo "FAIL: the logo area is almost black (lit share $logo)" >&2; problems=1; }
        prompt=$(lit 220x40+185+315)
        at_least "$prompt" 0.03 || { echo "FAIL: the prompt area is almost black (lit share $prompt)" >&2; problems=1; }
        # Below the prompt the title screen is bare background.
        below=$(lit 700x100+0+400)
        [ "$below" = 0 ] || { echo "FAIL: the background under the prompt is not black (lit share $below)" >&2; problems=1; }
        wm_class=$(game_wm_class)
        [ "$wm_class" = "\"$APP_ID\", \"$APP_ID\"" ] ||
            { echo "FAIL: the window's class is not the menu entry's $APP_ID: $wm_class" >&2; problems=1; }
        if grep -q 'cannot load' "$errors"; then
            echo "FAIL: the game missed files: $(grep 'cannot load' "$errors")" >&2
            problems=1
        fi

        xdotool key --window "$GAME_WINDOW" Escape
        if game_wait_exit 10; then
            [ "$GAME_STATUS" = 0 ] ||
                { echo "FAIL: Escape on the title screen ended the game with status $GAME_STATUS" >&2; problems=1; }
        else
            echo "FAIL: Escape did not end the game" >&2
            problems=1
        fi
        [ "$problems" -eq 0 ] || { echo "screenshot: $shot" >&2; exit 1; }
        echo "title screen drawn: logo $logo, prompt $prompt lit"
    )
    local status=$?
    [ "$status" -eq 0 ] || fail "the title screen check failed for $*"
    return 0
}
