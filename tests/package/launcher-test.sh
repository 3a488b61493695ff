#!/usr/bin/env bash
# The launcher on a made-up install tree whose "game" is a stand-in script
# that records where it was started and exits with a chosen status: however
# the launcher is reached, from games/ as in the package or bin/ as in a
# home install, the game must run in its data folder, and its status must
# come back unchanged.
set -u
. "$(dirname "$0")/layout.sh"
scratch=$1

rm -rf "$scratch"
# A space in the prefix catches unquoted paths.
prefix="$scratch/my games/prefix"
mkdir -p "$prefix/games" "$prefix/bin" "$prefix/$PROGRAM_DIR" "$prefix/$DATA_DIR/res" \
    "$scratch/home/bin" "$scratch/links"
cp "$LAUNCHER" "$prefix/games/kestrival"
cp "$LAUNCHER" "$prefix/bin/kestrival"
cat >"$prefix/$PROGRAM_DIR/kestrival" <<'GAME'
#!/bin/sh
pwd -P >"$STAND_IN_LOG"
[ -d res ] || exit 99
exit "${STAND_IN_STATUS:-0}"
GAME
chmod +x "$prefix/$PROGRAM_DIR/kestrival"
data=$(cd "$prefix/$DATA_DIR" && pwd -P)

export STAND_IN_LOG="$scratch/started-in"
stderr="$scratch/stderr"

# launch DIR STATUS CMD...: runs the launcher from DIR; sets status.
launch() {
    local dir=$1
    export STAND_IN_STATUS=$2
    shift 2
    rm -f "$STAND_IN_LOG"
    (cd "$dir" && "$@") 2>"$stderr"
    status=$?
}

for BIN_DIR in games bin; do
    # Links a player might make: an absolute one in ~/bin, and a relative one
    # to that link.
    ln -sfn "$prefix/$BIN_DIR/kestrival" "$scratch/home/bin/kestrival"
    ln -sfn ../home/bin/kestrival "$scratch/links/kestrival"
    # how | folder started from | command
    while IFS='|' read -r how dir cmd; do
        [ -n "$how" ] || continue
        launch "$dir" 0 env PATH="$prefix/$BIN_DIR:$PATH" "$cmd"
        if [ "$status" -ne 0 ] || [ "$(cat "$STAND_IN_LOG" 2>/dev/null)" != "$data" ]; then
            problem "$BIN_DIR, $how: status $status, game started in '$(cat "$STAND_IN_LOG" 2>/dev/null)', not '$data'; $(cat "$stderr")"
        fi
    done <<CASES
absolute path from /|/|$prefix/$BIN_DIR/kestrival
relative path|$prefix|./$BIN_DIR/kestrival
found on the PATH|$scratch/home|kestrival
absolute link in ~/bin|/tmp|$scratch/home/bin/kestrival
relative link to a link|$scratch/links|./kestrival
CASES
done
BIN_DIR=games

for expected in 0 1 2 42 255; do
    launch / "$expected" "$prefix/$BIN_DIR/kestrival"
    [ "$status" -eq "$expected" ] || problem "the game exited with $expected, the launcher with $status"
done

# A tree that lost the game's pictures, its program or its data folder: a
# message naming what is missing, a failure status, and no attempt to start
# anything.
# what is gone | how to take it away | how to put it back | the message names
while IFS='|' read -r gone away back named; do
    [ -n "$gone" ] || continue
    eval "$away"
    launch / 0 "$prefix/$BIN_DIR/kestrival"
    [ "$status" -ne 0 ] || problem "no $gone, yet the launcher succeeded"
    grep '^Kestrival: cannot find the game ' "$stderr" | grep -qF "$named" ||
        problem "no $gone: the message does not name $named: $(cat "$stderr")"
    [ ! -e "$STAND_IN_LOG" ] || problem "no $gone, yet the game was started"
    eval "$back"
done <<CASES
res folder|mv "\$prefix/\$DATA_DIR/res" "\$prefix/\$DATA_DIR/res.away"|mv "\$prefix/\$DATA_DIR/res.away" "\$prefix/\$DATA_DIR/res"|$DATA_DIR/res
program|chmod -x "\$prefix/\$PROGRAM_DIR/kestrival"|chmod +x "\$prefix/\$PROGRAM_DIR/kestrival"|$PROGRAM_DIR/kestrival
data folder|mv "\$prefix/\$DATA_DIR" "\$prefix/data.away"|mv "\$prefix/data.away" "\$prefix/\$DATA_DIR"|$DATA_DIR
CASES

# Everything back: it starts again.
launch / 0 "$prefix/$BIN_DIR/kestrival"
[ "$status" -eq 0 ] || problem "with the tree restored the launcher fails: $(cat "$stderr")"

# An install folder whose name would colour the terminal and forge a line of
# ours, with the game gone: still one line, no control byte, the name escaped.
hostile="$scratch/$(printf 'x\033[31mRED\nKestrival: forged\r\a\377')"
mkdir -p "$hostile/games"
cp "$LAUNCHER" "$hostile/games/kestrival"
launch / 0 "$hostile/games/kestrival"
[ "$status" -ne 0 ] || problem "a tree without the game, yet the launcher succeeded"
[ "$(wc -l <"$stderr")" -eq 1 ] || problem "a hostile folder name: not one line: $(od -c "$stderr" | head)"
LC_ALL=C grep -q '[[:cntrl:]]' <(tr -d '\n' <"$stderr") &&
    problem "a hostile folder name: a control byte on stderr: $(od -c "$stderr" | head)"
grep -qF 'x\x1b[31mRED\nKestrival: forged\r\x07\xff/games/' "$stderr" ||
    problem "a hostile folder name is not shown escaped: $(cat "$stderr")"

end_checks
echo "launcher: all cases passed"
