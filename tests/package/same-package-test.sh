#!/usr/bin/env bash
# The .deb is the same bytes when built again later from a copy of the
# sources in another folder, into another build folder, as a second builder
# of the same commit would: the game alone, tests off, with this build's own
# settings. Where the two differ, the members, files and lines that differ
# are printed. Every file in the package carries one time, and in a git
# checkout that time is the commit's.
set -u
. "$(dirname "$0")/layout.sh"
. "$(dirname "$0")/../support/source-files.sh"
scratch=$1
deb=$(built_deb) || exit 1
command -v dpkg-deb >/dev/null || { echo "skipped: dpkg-deb is missing"; exit 77; }
# Nobody ships a sanitizer build's package; building it twice more is only cost.
grep -q '^KESTRIVAL_SANITIZE:STRING=.' "$BUILD_DIR/CMakeCache.txt" &&
    { echo "skipped: a sanitizer build's package"; exit 77; }

rm -rf "$scratch"
mkdir -p "$scratch/elsewhere/sources" "$scratch/second"

# The time every file must carry: what the first package was given.
times=$(dpkg-deb --fsys-tarfile "$deb" | tar -t -v --full-time -f - | awk '{print $4 " " $5}' | sort -u)
[ "$(printf '%s\n' "$times" | wc -l)" -eq 1 ] || problem "the package's files carry several times: $(echo $times)"
epoch=$(date -u -d "$times UTC" +%s)
if [ "$(git -C "$SOURCE_DIR" rev-parse --show-toplevel 2>/dev/null)" = "$(cd "$SOURCE_DIR" && pwd -P)" ]; then
    commit=$(git -C "$SOURCE_DIR" log -1 --format=%ct)
    [ "$epoch" = "$commit" ] || problem "the package's files carry $times, not the commit's time $(date -u -d "@$commit")"
fi

# The sources as they are now, uncommitted changes included, without build
# folders or git's.
copy_sources "$SOURCE_DIR" "$scratch/elsewhere/sources" "$BUILD_DIR" ||
    fail "cannot copy the sources"

# This build's settings that reach the game or the package.
settings=()
while IFS= read -r line; do
    settings+=("-D$line")
done < <(grep -E '^(CMAKE_BUILD_TYPE|CMAKE_CXX_COMPILER|CMAKE_CXX_FLAGS|CMAKE_EXE_LINKER_FLAGS|KESTRIVAL_[A-Z_]+):' \
    "$BUILD_DIR/CMakeCache.txt" | grep -vE '^KESTRIVAL_(TESTS|BENCHMARKS):')
build="$scratch/second/build"
jobs=$(kestrival_jobs 4)
{
    "$CMAKE" -S "$scratch/elsewhere/sources" -B "$build" "${settings[@]}" -DKESTRIVAL_TESTS=OFF -DKESTRIVAL_BENCHMARKS=OFF &&
        "$CMAKE" --build "$build" -j "$jobs" &&
        SOURCE_DATE_EPOCH=$epoch "$CPACK" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/second/deb"
} >"$scratch/second.log" 2>&1 || { tail -n 30 "$scratch/second.log" >&2; fail "the second build failed"; }
again="$scratch/second/deb/$(basename "$deb")"
[ -f "$again" ] || fail "the second build made no $(basename "$deb")"

if ! cmp "$deb" "$again"; then
    problem "the package built again in another folder differs"
    # What differs, from the outside in: the ar members, the files in each
    # tar, and the lines of the files that are text.
    for which in first second; do
        file=$deb
        [ "$which" = first ] || file=$again
        mkdir -p "$scratch/$which/ar"
        (cd "$scratch/$which/ar" && ar x "$file" && ar tvO "$file" >../members.txt)
    done
    diff "$scratch/first/members.txt" "$scratch/second/members.txt" >&2
    for member in $(cd "$scratch/first/ar" && ls); do
        cmp -s "$scratch/first/ar/$member" "$scratch/second/ar/$member" && continue
        echo "$member differs:" >&2
        for which in first second; do
            mkdir -p "$scratch/$which/$member.d"
            tar -xf "$scratch/$which/ar/$member" -C "$scratch/$which/$member.d"
            tar -tvf "$scratch/$which/ar/$member" --full-time >"$scratch/$which/$member.txt"
        done
        diff "$scratch/first/$member.txt" "$scratch/second/$member.txt" >&2
        diff -r "$scratch/first/$member.d" "$scratch/second/$member.d" >&2
        # Programs: their build IDs, and text in one that is not in the other.
        for program in $(cd "$scratch/first/$member.d" && find . -type f -exec file {} + | sed -n 's/: *ELF.*//p'); do
            readelf -n "$scratch/first/$member.d/$program" "$scratch/second/$member.d/$program" | grep -e 'Build ID' >&2
            diff <(strings -a "$scratch/first/$member.d/$program") <(strings -a "$scratch/second/$member.d/$program") |
                head -n 20 >&2
        done
    done
fi

end_checks
echo "package: the same $(stat -c %s "$deb") bytes when built again in another folder, files dated $times"
