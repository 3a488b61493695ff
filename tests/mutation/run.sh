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
#   tests/mutation/run.sh [--sanitize] [--workers N] [--keep] [--list FILE] [SOURCE...]
#
# SOURCE...    only the faults in these files (e.g. src/assets/FontCheck.cpp)
# --sanitize   build with the address and undefined-behaviour sanitizers, as
#              scripts/test's second build does: also kills a fault that only
#              reads past a buffer
# --workers N  copies that try faults side by side (default 3, each building
#              with two jobs)
# --keep       leave the scratch folder (its logs) in place
#
# Your tree is never touched: the copies lie under mktemp -d. For speed each
# fault is first tried on the test program that covers its file; only when
# that passes are all the tests built and run, so a fault is reported
# SURVIVED only after every test has passed with it. Left out throughout:
# the window, package and benchmark tests, and the three that judge the
# sources rather than run them (the format check, clang-tidy, the Windows
# entry point's compile).
set -euo pipefail
. "$(dirname "$0")/../../scripts/lib/common.sh"
tree=$KESTRIVAL_ROOT
here=$tree/tests/mutation
. "$here/../support/source-files.sh"

list="$here/faults.tsv"
sanitize=""
keep=0
workers=3
only=()
while [ $# -gt 0 ]; do
    case "$1" in
    --sanitize) sanitize="address,undefined" ;;
    --keep) keep=1 ;;
    --workers)
        workers=$2
        shift
        ;;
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
[[ "$workers" =~ ^[1-9][0-9]*$ ]] || {
    echo "run.sh: --workers takes a number, not '$workers'" >&2
    exit 2
}
jobs=2

started=$SECONDS
scratch="$(mktemp -d "${TMPDIR:-/tmp}/kestrival-mutation.XXXXXX")"
# Each copy's build and each worker runs in a process group of its own, so
# that stopping this script stops them and what they started, and nothing
# else.
set -m
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        kill -- "-$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    [ "$keep" -eq 1 ] || rm -rf "$scratch"
}
trap cleanup EXIT
[ "$keep" -eq 0 ] || echo "Scratch folder (kept): $scratch"
logs="$scratch/logs"
mkdir -p "$logs"
cd "$scratch"

# The test programs that cover each checked file, the quickest first, tried
# before the whole set: only a shortcut, as the whole set runs before a fault
# counts as survived. One "program filter" a line.
first_runs() { # FILE
    case "$1" in
    src/assets/PngDecode.* | src/assets/FontCheck.cpp | src/assets/BigEndian.h | src/assets/Assets.cpp | src/assets/RegularFile.cpp | src/ErrorLine.cpp)
        echo "tests/robust/robust_tests -*BadAssets*:*HostileInput*"
        # Its one long test (half a minute of hostile play) waits for the
        # whole set.
        echo "tests/robust/robust_tests *BadAssets*"
        ;;
    src/assets/PictureTexture.cpp)
        echo "tests/render/render_tests PictureTextureTest.*"
        echo "tests/robust/robust_tests -*BadAssets*:*HostileInput*"
        ;;
    src/timing/*) echo "tests/timing/timing_tests *" ;;
    src/entities/*) echo "tests/field/field_rules_tests *" ;;
    src/states/*)
        echo "tests/field/field_rules_tests *"
        echo "tests/screens/screens_tests *"
        echo "tests/loop/loop_tests *"
        echo "tests/field/field_drawing_tests *"
        echo "tests/field/field_road_tests *"
        ;;
    esac
}

full_set=(-LE 'window|package|bench' -E '^(sources_follow_clang_format|sources_pass_clang_tidy|windows_entry_point_compiles)$')

build_targets() { # COPY LOG TARGET...
    local copy=$1 log=$2 name
    shift 2
    local args=()
    for name in "$@"; do args+=(--target "$name"); done
    cmake --build "$copy/build" -j "$jobs" "${args[@]}" </dev/null >"$log" 2>&1
}

# Runs a GoogleTest program from the build folder (where res/ lies) as ctest
# would; prints the tests that failed, or the one that crashed or hung.
run_program() { # COPY LOG PROGRAM FILTER
    local copy=$1 log=$2 status=0
    (cd "$copy/build" && TMPDIR="$copy/tmp" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        timeout 300 "./$3" --gtest_filter="$4" </dev/null >"$log" 2>&1) || status=$?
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
run_full_set() { # COPY LOG
    local copy=$1 log=$2
    if TMPDIR="$copy/tmp" ctest --test-dir "$copy/build" -j "$jobs" --timeout 300 "${full_set[@]}" \
        </dev/null >"$log" 2>&1; then
        return 0
    fi
    local failed
    failed=$(sed -n '/The following tests FAILED:/,$s/^[[:space:]]*[0-9]* - \(.*\)$/\1/p' "$log")
    printf '%s\n' "${failed:-ctest failed (see $log)}"
    return 1
}

# A copy of the working tree as it is, uncommitted changes included, without
# git's folder and the build folders; configured and built.
make_copy() { # COPY
    local copy=$1
    # Tests that write under fixed names in the temporary folder must not
    # meet those of another copy, or of another build on the machine.
    mkdir -p "$copy/src" "$copy/tmp"
    copy_sources "$tree" "$copy/src"
    cmake -S "$copy/src" -B "$copy/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON \
        -DKESTRIVAL_BENCHMARKS=OFF -DKESTRIVAL_SANITIZE="$sanitize" </dev/null >"$copy/configure.log" 2>&1 || {
        cat "$copy/configure.log"
        return 1
    }
    build_targets "$copy" "$copy/build.log" all || {
        tail -n 30 "$copy/build.log"
        return 1
    }
}

# Fields of a line: file, the line's text (without its indent), the line
# that replaces it, what the fault means; tabs between them.
mapfile -t faults < <(grep -v -e '^#' -e '^[[:space:]]*$' "$list")
total=${#faults[@]}

# try_fault COPY NUMBER: puts fault NUMBER into COPY, tests it, takes it out
# again; writes the verdict on the first line of logs/result-NUMBER and what
# to print after it.
try_fault() {
    local copy=$1 number=$2
    local result="$logs/result-$number" log="$logs/fault-$number"
    local file find replace meaning extra
    IFS=$'\t' read -r file find replace meaning extra <<<"${faults[number - 1]}"
    if [ -z "${meaning:-}" ] || [ -n "${extra:-}" ]; then
        printf 'NOT FOUND\nfault %d of the list does not have four tab-separated fields\n' "$number" >"$result.new"
        mv "$result.new" "$result"
        return
    fi
    if [ ${#only[@]} -gt 0 ] && ! printf '%s\n' "${only[@]}" | grep -qxF "$file"; then
        echo "SKIPPED" >"$result"
        return
    fi
    local what="$file: $meaning" path="$copy/src/$file" matches=0
    [ -f "$path" ] && matches=$(FIND="$find" awk '
        BEGIN { find = ENVIRON["FIND"]; sub(/^[ \t]+/, "", find); sub(/[ \t]+$/, "", find) }
        { line = $0; sub(/^[ \t]+/, "", line); sub(/[ \t\r]+$/, "", line) }
        line == find { n++ }
        END { print n + 0 }' "$path")
    if [ "$matches" -ne 1 ]; then
        printf 'NOT FOUND\n%s\n    the line "%s" is in it %d times, not once\n' "$what" "$find" "$matches" >"$result.new"
        mv "$result.new" "$result"
        return
    fi
    cp -p "$path" "$log.original"
    FIND="$find" REPLACE="$replace" awk '
        BEGIN { find = ENVIRON["FIND"]; sub(/^[ \t]+/, "", find); sub(/[ \t]+$/, "", find) }
        { line = $0; sub(/^[ \t]+/, "", line); sub(/[ \t\r]+$/, "", line) }
        line == find { match($0, /^[ \t]*/); $0 = substr($0, 1, RLENGTH) ENVIRON["REPLACE"] }
        { print }' "$log.original" >"$path"

    local verdict="" caught="" program filter
    while read -r program filter && [ -z "$verdict" ]; do
        if ! build_targets "$copy" "$log.build" "$(basename "$program")"; then
            verdict="NO BUILD"
        elif ! caught=$(run_program "$copy" "$log.first" "$program" "$filter"); then
            verdict="KILLED"
        fi
    done < <(first_runs "$file")
    if [ -z "$verdict" ]; then
        if ! build_targets "$copy" "$log.build" all; then
            verdict="NO BUILD"
        elif ! caught=$(run_full_set "$copy" "$log.full"); then
            verdict="KILLED"
        else
            verdict="SURVIVED"
        fi
    fi
    # Back to the unchanged file, with a new time so that make rebuilds it.
    cp "$log.original" "$path"
    touch "$path"

    {
        echo "$verdict"
        echo "$what"
        case "$verdict" in
        KILLED)
            local count more=""
            count=$(printf '%s\n' "$caught" | wc -l)
            [ "$count" -le 1 ] || more=" and $((count - 1)) more"
            echo "    by $(printf '%s\n' "$caught" | head -n 1)$more"
            ;;
        SURVIVED) printf '    %s  ->  %s\n' "$find" "$replace" ;;
        "NO BUILD") grep -m 3 'error' "$log.build" | sed 's/^/    /' || true ;;
        esac
    } >"$result.new"
    mv "$result.new" "$result"
}

# Each worker takes every N-th fault, in a copy of its own.
worker() { # K
    local k=$1 number
    for ((number = k; number <= total; number += workers)); do
        try_fault "$scratch/copy-$k" "$number"
    done
}

echo "Building $workers scratch copies of $tree ..."
for ((k = 1; k <= workers; k++)); do
    make_copy "$scratch/copy-$k" >"$logs/copy-$k.log" 2>&1 &
    pids+=($!)
done
for ((k = 1; k <= workers; k++)); do
    wait "${pids[k - 1]}" || {
        cat "$logs/copy-$k.log" >&2
        echo "run.sh: the unchanged tree does not build" >&2
        exit 2
    }
done
pids=()
# Without a fault every test must pass, or nothing below means anything.
copy="$scratch/copy-1"
if ! failed=$(run_full_set "$copy" "$logs/unchanged.log"); then
    echo "The tests fail without any fault; fix them first:" >&2
    printf '  %s\n' "$failed" >&2
    exit 2
fi
while read -r program filter; do
    if ! failed=$(run_program "$copy" "$logs/unchanged-first.log" "$program" "$filter"); then
        echo "$program fails when run as one process without any fault:" >&2
        printf '  %s\n' "$failed" >&2
        exit 2
    fi
done < <(for file in src/assets/PngDecode.cpp src/timing/FrameGate.cpp src/states/InGameState.cpp; do first_runs "$file"; done)
echo "Unchanged tree builds and passes ($((SECONDS - started)) s); trying $total faults."

for ((k = 1; k <= workers; k++)); do
    worker "$k" &
    pids+=($!)
done

killed=0
survived=0
stale=0
broken=0
skipped=0
for ((number = 1; number <= total; number++)); do
    result="$logs/result-$number"
    while [ ! -f "$result" ]; do
        sleep 1
        # A worker that died leaves its faults without a verdict.
        owner=${pids[(number - 1) % workers]}
        if ! kill -0 "$owner" 2>/dev/null && [ ! -f "$result" ]; then
            echo "run.sh: a worker stopped before fault $number" >&2
            exit 2
        fi
    done
    verdict=$(head -n 1 "$result")
    tag=$(printf '[%3d/%d]' "$number" "$total")
    case "$verdict" in
    SKIPPED)
        skipped=$((skipped + 1))
        continue
        ;;
    KILLED) killed=$((killed + 1)) ;;
    SURVIVED) survived=$((survived + 1)) ;;
    "NOT FOUND") stale=$((stale + 1)) ;;
    "NO BUILD") broken=$((broken + 1)) ;;
    esac
    printf '%s %-9s  %s\n' "$tag" "$verdict" "$(sed -n 2p "$result")"
    tail -n +3 "$result" | sed 's/^/          /'
done
for pid in "${pids[@]}"; do wait "$pid" || true; done
pids=()

tried=$((total - skipped))
printf '%d faults: %d killed, %d survived, %d not found, %d did not build (%d s)\n' \
    "$tried" "$killed" "$survived" "$stale" "$broken" "$((SECONDS - started))"
[ "$killed" -eq "$tried" ]
