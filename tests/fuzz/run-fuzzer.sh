#!/usr/bin/env bash
# Builds the screens' fuzz target with clang and runs it for a bounded time.
#   tests/fuzz/run-fuzzer.sh [build folder]     (default: build-fuzz)
# KESTRIVAL_FUZZ_SECONDS sets the time (default 60). Exits non-zero when the
# fuzzer finds a crash; the reproducer is left in the build folder.
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
build_dir="$(realpath -m "${1:-$source_dir/build-fuzz}")"
seconds="${KESTRIVAL_FUZZ_SECONDS:-60}"

if ! command -v clang++ >/dev/null 2>&1; then
  echo "skipped: clang++ is not installed"
  exit 0
fi
if ! echo 'int main(){}' | clang++ -x c++ -fsanitize=fuzzer-no-link,address,undefined \
      -o /dev/null - >/dev/null 2>&1; then
  echo "skipped: clang cannot link the sanitizers (libclang-rt missing?)"
  exit 0
fi

CC=clang CXX=clang++ cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKESTRIVAL_FUZZER=ON -DKESTRIVAL_SANITIZE=fuzzer-no-link,address,undefined \
  -DKESTRIVAL_BENCHMARKS=OFF >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target kestrival_fuzz_screens kestrival_assets

corpus="$build_dir/fuzz-corpus"
artifacts="$build_dir/fuzz-artifacts/"
mkdir -p "$corpus" "$artifacts"
log="$build_dir/fuzz.log"

status=0
# The game's libraries keep caches for the whole run; only a crash or a
# broken rule counts here, not what SDL leaves behind at exit.
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
KESTRIVAL_FUZZ_RES_DIR="$build_dir" \
  "$build_dir/tests/fuzz/kestrival_fuzz_screens" "$corpus" \
    -max_total_time="$seconds" -rss_limit_mb=2048 -artifact_prefix="$artifacts" \
    -print_final_stats=1 >"$log" 2>&1 || status=$?

runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)"
rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n1)"
echo "fuzzed the screens for ${seconds} s: ${runs:-?} executions, ${rate:-?} per second"
if [ "$status" -ne 0 ]; then
  tail -n 40 "$log"
  echo "crash found (exit $status); reproducer in $artifacts:"
  ls "$artifacts"
  exit 1
fi
echo "no crash"
