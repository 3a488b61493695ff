#!/usr/bin/env bash
# Do the tests catch the faults they stand guard over? Puts each single-line
# fault of faults.tsv (beside this script) into a scratch copy of the working
# tree, one at a time, rebuilds it incrementally, runs the tests that need no
# window and no package, and prints per fault
#   KILLED    and the test that caught it
#   SURVIVED  every test passed with the fault in
#   NOT FOUND the line is not in the file (exactly once): the list is stale
#   NO BUILD  the fault does not compile: the list is wrong
# then a summary line. Exit status 0 only when every fault was killed.
#
#   tests/mutation/run.sh [--sanitize] [--keep] [--list FILE] [SOURCE...]
#
# SOURCE...   only the faults in these files (e.g. src/FontCheck.cpp)
# --sanitize  build with the address and undefined-behaviour sanitizers, as
#             scripts/test's second build does: also kills a fault that only
#             reads past a buffer
# --keep      leave the scratch folder (its logs) in place
#
# Your tree is never touched: the copy lies under mktemp -d. For speed each
# fault is first tried on the test program that covers its file; only when
# that passes are all the tests built and run, so a fault is reported
# SURVIVED only after every test has passed with it. Left out throughout:
# the window, package and benchmark tests, and the two that read sources
# rather than run them (the format check, the Windows entry point's compile).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
tree="$(cd "$here/../.." && pwd)"

list="$here/faults.tsv"
sanitize=""
keep=0
only=()
while [ $# -gt 0 ]; do
    case "$1" in
    --sanitize) sanitize="address,undefined" ;;
    --keep) keep=1 ;;
    --list)
        list="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
        shift
        ;;
    -h | --help)
        sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'
        exit 0
        ;;
    -*)
        echo "run.sh: unknown option $1" >&2
        exit 2
        ;;
    *) only+=("$1") ;;
    esac
    shift
done
[ -f "$list" ] || {
    echo "run.sh: no fault list $list" >&2
    exit 2
}
jobs="$(nproc)"
[ "$jobs" -le 6 ] || jobs=6

started=$SECONDS
scratch="$(mktemp -d "${TMPDIR:-/tmp}/kestrival-mutation.XXXXXX")"
if [ "$keep" -eq 0 ]; then
    trap 'rm -rf "$scratch"' EXIT
else
    echo "Scratch folder (kept): $scratch"
fi
src="$scratch/src"
build="$scratch/build"
logs="$scratch/logs"
mkdir -p "$src" "$logs"
cd "$scratch"

# The working tree as it is, uncommitted changes included, without git's
# folder and the build folders.
tar -C "$tree" --exclude=./.git --exclude=./build --exclude='./build-*' -cf - . | tar -C "$src" -xf -

# The test programs that cover each checked file, the quickest first, tried
# before the whole set: only a shortcut, as the whole set runs before a fault
# counts as survived. One "program filter" a line.
first_runs() { # FILE
    case "$1" in
    src/PngCheck.cpp | src/FontCheck.cpp | src/Assets.cpp)
        echo "tests/robust/robust_tests -*BadAssets*:HostileInput.*"
        # Its one long test (half a minute of hostile play) waits for the
        # whole set.
        echo "tests/robust/robust_tests *BadAssets*"
        ;;
    src/FrameGate.cpp | src/FramePacer.cpp) echo "tests/game/game_rules_test *" ;;
    esac
}

full_set=(-LE 'window|package|bench' -E '^(sources_follow_clang_format|windows_entry_point_compiles)$')

build_targets() { # LOG TARGET...
    local log=$1
    shift
    local args=() name
    for name in "$@"; do args+=(--target "$name"); done
    cmake --build "$build" -j "$jobs" "${args[@]}" </dev/null >"$log" 2>&1
}

# Runs a GoogleTest program from the build folder (where res/ lies) as ctest
# would; prints the tests that failed, or the one that crashed or hung.
run_program() { # LOG PROGRAM FILTER
    local log=$1 status=0
    (cd "$build" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        timeout 300 "./$2" --gtest_filter="$3" </dev/null >"$log" 2>&1) || status=$?
    [ "$status" -ne 0 ] || return 0
    local failed
    failed=$(grep -v -E '^\[  FAILED  \] [0-9]+ tests?, listed below' "$log" |
        sed -n 's/^\[  FAILED  \] \([^ ,]*\).*/\1/p' | awk '!seen[$0]++')
    if [ -z "$failed" ]; then
        failed=$(sed -n 's/^\[ RUN      \] //p' "$log" | tail -n 1)
        if [ "$status" -eq 124 ]; then
            failed="$failed (hung)"
        else
            failed="$failed (ended with status $status)"
        fi
    fi
    printf '%s\n' "$failed"
    return 1
}

# Runs the whole set; prints the tests that failed.
run_full_set() { # LOG
    local log=$1
    if ctest --test-dir "$build" -j "$jobs" --timeout 300 "${full_set[@]}" </dev/null >"$log" 2>&1; then
        return 0
    fi
    local failed
    failed=$(sed -n '/The following tests FAILED:/,$s/^[[:space:]]*[0-9]* - \(.*\)$/\1/p' "$log")
    printf '%s\n' "${failed:-ctest failed (see $log)}"
    return 1
}

echo "Building a scratch copy of $tree ..."
cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRIVAL_TESTS=ON \
    -DKESTRIVAL_BENCHMARKS=OFF -DKESTRIVAL_SANITIZE="$sanitize" >"$logs/configure.log" 2>&1 || {
    cat "$logs/configure.log"
    exit 2
}
build_targets "$logs/build.log" all || {
    tail -n 30 "$logs/build.log"
    exit 2
}
# Without a fault every test must pass, or nothing below means anything.
if ! failed=$(run_full_set "$logs/unchanged.log"); then
    echo "The tests fail without any fault; fix them first:" >&2
    printf '  %s\n' "$failed" >&2
    exit 2
fi
while read -r program filter; do
    if ! failed=$(run_program "$logs/unchanged-first.log" "$program" "$filter"); then
        echo "$program fails when run as one process without any fault:" >&2
        printf '  %s\n' "$failed" >&2
        exit 2
    fi
done < <(for file in src/PngCheck.cpp src/FrameGate.cpp; do first_runs "$file"; done)
echo "Unchanged tree builds and passes ($((SECONDS - started)) s); trying the faults."

# Fields of a line: file, the line's text (without its indent), the line
# that replaces it, what the fault means; tabs between them.
mapfile -t faults < <(grep -v -e '^#' -e '^[[:space:]]*$' "$list")
total=${#faults[@]}
killed=0
survived=0
stale=0
broken=0
skipped=0
number=0
survivors=()
for fault in "${faults[@]}"; do
    number=$((number + 1))
    IFS=$'\t' read -r file find replace meaning extra <<<"$fault"
    tag=$(printf '[%2d/%d]' "$number" "$total")
    if [ -z "${meaning:-}" ] || [ -n "${extra:-}" ]; then
        printf '%s NOT FOUND  fault %d of the list does not have four tab-separated fields\n' \
            "$tag" "$number"
        stale=$((stale + 1))
        continue
    fi
    if [ ${#only[@]} -gt 0 ] && ! printf '%s\n' "${only[@]}" | grep -qxF "$file"; then
        skipped=$((skipped + 1))
        continue
    fi
    what="$file: $meaning"
    target="$src/$file"
    matches=0
    [ -f "$target" ] && matches=$(FIND="$find" awk '
        BEGIN { find = ENVIRON["FIND"]; sub(/^[ \t]+/, "", find); sub(/[ \t]+$/, "", find) }
        { line = $0; sub(/^[ \t]+/, "", line); sub(/[ \t\r]+$/, "", line) }
        line == find { n++ }
        END { print n + 0 }' "$target")
    if [ "$matches" -ne 1 ]; then
        printf '%s NOT FOUND  %s\n             line "%s" is in it %d times, not once\n' \
            "$tag" "$what" "$find" "$matches"
        stale=$((stale + 1))
        continue
    fi
    cp -p "$target" "$logs/original"
    FIND="$find" REPLACE="$replace" awk '
        BEGIN { find = ENVIRON["FIND"]; sub(/^[ \t]+/, "", find); sub(/[ \t]+$/, "", find) }
        { line = $0; sub(/^[ \t]+/, "", line); sub(/[ \t\r]+$/, "", line) }
        line == find { match($0, /^[ \t]*/); $0 = substr($0, 1, RLENGTH) ENVIRON["REPLACE"] }
        { print }' "$logs/original" >"$target"

    log="$logs/fault-$number"
    verdict=""
    while read -r program filter && [ -z "$verdict" ]; do
        if ! build_targets "$log.build" "$(basename "$program")"; then
            verdict="NO BUILD"
        elif ! caught=$(run_program "$log.first" "$program" "$filter"); then
            verdict="KILLED"
        fi
    done < <(first_runs "$file")
    if [ -z "$verdict" ]; then
        if ! build_targets "$log.build" all; then
            verdict="NO BUILD"
        elif ! caught=$(run_full_set "$log.full"); then
            verdict="KILLED"
        else
            verdict="SURVIVED"
        fi
    fi
    # Back to the unchanged file, with a new time so that make rebuilds it.
    cp "$logs/original" "$target"
    touch "$target"

    case "$verdict" in
    KILLED)
        killed=$((killed + 1))
        count=$(printf '%s\n' "$caught" | wc -l)
        more=""
        [ "$count" -le 1 ] || more=" and $((count - 1)) more"
        printf '%s KILLED     %s\n             by %s%s\n' "$tag" "$what" "$(printf '%s\n' "$caught" | head -n 1)" "$more"
        ;;
    SURVIVED)
        survived=$((survived + 1))
        survivors+=("$what")
        printf '%s SURVIVED   %s\n             %s  ->  %s\n' "$tag" "$what" "$find" "$replace"
        ;;
    "NO BUILD")
        broken=$((broken + 1))
        printf '%s NO BUILD   %s\n' "$tag" "$what"
        grep -m 3 'error' "$log.build" | sed 's/^/             /' || true
        ;;
    esac
done

tried=$((total - skipped))
printf '%d faults: %d killed, %d survived, %d not found, %d did not build (%d s)\n' \
    "$tried" "$killed" "$survived" "$stale" "$broken" "$((SECONDS - started))"
[ "$killed" -eq "$tried" ]
