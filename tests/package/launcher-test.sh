#!/usr/bin/env bash
# The launcher on a made-up install tree whose "game" is a stand-in script
# that records where it was started and exits with a chosen status: however
# the launcher is reached, the game must run in its data folder, and its
# status must come back unchanged.
set -u
. "$(dirname "$0")/layout.sh"
scratch=$1

rm -rf "$scratch"
# A space in the prefix catches unquoted paths.
prefix="$scratch/my games/prefix"
mkdir -p "$prefix/$BIN_DIR" "$prefix/$DATA_DIR/res" "$scratch/home/bin" "$scratch/links"
cp "$LAUNCHER" "$prefix/$BIN_DIR/kestrival"
cat >"$prefix/$DATA_DIR/kestrival" <<'GAME'
#!/bin/sh
pwd -P >"$STAND_IN_LOG"
[ -d res ] || exit 99
exit "${STAND_IN_STATUS:-0}"
GAME
chmod +x "$prefix/$DATA_DIR/kestrival"
data=$(cd "$prefix/$DATA_DIR" && pwd -P)

# Links a player might make: an absolute one in ~/bin, and a relative one to
# that link.
ln -s "$prefix/$BIN_DIR/kestrival" "$scratch/home/bin/kestrival"
ln -s ../home/bin/kestrival "$scratch/links/kestrival"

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

# how | folder started from | command
while IFS='|' read -r how dir cmd; do
    [ -n "$how" ] || continue
    launch "$dir" 0 env PATH="$prefix/$BIN_DIR:$PATH" "$cmd"
    if [ "$status" -ne 0 ] || [ "$(cat "$STAND_IN_LOG" 2>/dev/null)" != "$data" ]; then
        fail "$how: status $status, game started in '$(cat "$STAND_IN_LOG" 2>/dev/null)', not '$data'; $(cat "$stderr")"
    fi
done <<CASES
absolute path from /|/|$prefix/$BIN_DIR/kestrival
relative path|$prefix|./$BIN_DIR/kestrival
found on the PATH|$scratch/home|kestrival
absolute link in ~/bin|/tmp|$scratch/home/bin/kestrival
relative link to a link|$scratch/links|./kestrival
CASES

for expected in 0 1 2 42 255; do
    launch / "$expected" "$prefix/$BIN_DIR/kestrival"
    [ "$status" -eq "$expected" ] || fail "the game exited with $expected, the launcher with $status"
done

# A data folder that lost the game or its pictures: a message naming the
# folder, a failure status, and no attempt to start anything.
mv "$prefix/$DATA_DIR/res" "$prefix/$DATA_DIR/res.away"
launch / 0 "$prefix/$BIN_DIR/kestrival"
[ "$status" -ne 0 ] || fail "no res folder, yet the launcher succeeded"
grep '^Kestrival: cannot find the game in ' "$stderr" | grep -qF "$DATA_DIR" ||
    fail "no res folder: the message does not name the folder: $(cat "$stderr")"
[ ! -e "$STAND_IN_LOG" ] || fail "no res folder, yet the game was started"
mv "$prefix/$DATA_DIR/res.away" "$prefix/$DATA_DIR/res"

rm -rf "$prefix/$DATA_DIR"
launch / 0 "$prefix/$BIN_DIR/kestrival"
[ "$status" -ne 0 ] && grep -q '^Kestrival: cannot find the game in ' "$stderr" ||
    fail "no data folder: status $status, message: $(cat "$stderr")"

[ "$FAILURES" -eq 0 ] || exit 1
echo "launcher: all cases passed"
