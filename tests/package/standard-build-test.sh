#!/usr/bin/env bash
# A packager's standard build on a machine without GoogleTest: with the tests
# switched off (BUILD_TESTING, or its other name KESTRIVAL_TESTS) it
# configures, builds and installs the whole game; with them on, configuring
# stops with one line saying what to install or which switch to pass; a font
# licence that is not where the build looks stops it with one line naming
# the file and the option. CMAKE_DISABLE_FIND_PACKAGE_GTest hides the
# GoogleTest this machine has. The pictures are copied from this build
# rather than drawn again, to keep the test cheap.
set -u
. "$(dirname "$0")/layout.sh"
need $LAYOUT_TOOLS
scratch=$1
rm -rf "$scratch"
mkdir -p "$scratch"

no_gtest=(-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DKESTRIVAL_ASSETS_FROM="$BUILD_DIR")
gtest_line='GoogleTest is missing: install libgtest-dev, or pass -DBUILD_TESTING=OFF'
missing_licence="$scratch/elsewhere/copyright"
licence_line="The font's licence text $missing_licence is missing: set KESTRIVAL_FONT_LICENSE_FILE to the file that holds it"

# name | configure options | the one line of ours configuring stops with
# (empty: it must configure)
cases=(
    "tests off|-DBUILD_TESTING=OFF|"
    "tests off by their other name|-DKESTRIVAL_TESTS=OFF|"
    "tests on by default||$gtest_line"
    "tests on by their other name|-DKESTRIVAL_TESTS=ON|$gtest_line"
    "font licence elsewhere|-DBUILD_TESTING=OFF -DKESTRIVAL_FONT_LICENSE_FILE=$missing_licence|$licence_line"
)
number=0
for entry in "${cases[@]}"; do
    IFS='|' read -r name options expected <<<"$entry"
    number=$((number + 1))
    build="$scratch/build-$number"
    read -r -a extra <<<"$options"
    "$CMAKE" -S "$SOURCE_DIR" -B "$build" "${no_gtest[@]}" "${extra[@]}" \
        >"$build.out" 2>"$build.err"
    status=$?
    if [ -z "$expected" ]; then
        if [ "$status" -ne 0 ]; then
            problem "$name: configuring without GoogleTest failed: $(cat "$build.err")"
        elif [ -e "$build/tests" ]; then
            problem "$name: configuring made the tests' build folder"
        fi
        continue
    fi
    if [ "$status" -eq 0 ]; then
        problem "$name: configuring went on"
        continue
    fi
    # Around the message CMake's own heading, call stack and footer, and
    # nothing else.
    ours=$(grep -v -E -e '^CMake Error at ' -e '^Call Stack \(most recent call first\):$' \
        -e '^  [^ ]+:[0-9]+ \([a-z_]+\)$' -e '^-- Configuring incomplete' -e '^[[:space:]]*$' "$build.err" |
        sed 's/^ *//')
    [ "$ours" = "$expected" ] || problem "$name: configuring stopped with \"$ours\", not \"$expected\""
done

# The first case, built and installed as a package is.
build="$scratch/build-1"
"$CMAKE" "$build" -DCMAKE_INSTALL_PREFIX=/usr -DKESTRIVAL_LAUNCHER_DIR=bin >"$scratch/reconfigure.log" 2>&1 ||
    problem "setting the prefix and launcher folder failed: $(cat "$scratch/reconfigure.log")"
if "$CMAKE" --build "$build" -j 2 >"$scratch/build.log" 2>&1; then
    DESTDIR="$scratch/root" "$CMAKE" --install "$build" --strip >"$scratch/install.log" 2>&1 ||
        problem "installing failed: $(tail -n 20 "$scratch/install.log")"
    check_layout "$scratch/root/usr" bin
else
    problem "building without GoogleTest failed: $(tail -n 20 "$scratch/build.log")"
fi

end_checks
echo "standard build: configures, builds and installs without GoogleTest; both stops say what to do"
