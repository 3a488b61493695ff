#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs them side by side for a
# bounded time: the screens' input, and the asset loader (seeded from the
# built res/).
#   tests/fuzz/run-fuzzer.sh [build folder]     (default: build-fuzz)
# KESTRIVAL_FUZZ_SECONDS sets the time each runs (default 60); both run at
# once, so the wall time is about that. KESTRIVAL_FUZZ_TARGETS picks them
# (default "screens assets"). Exits non-zero when a fuzzer finds a crash;
# the reproducer is left in the build folder.
set -euo pipefail
. "$(dirname "$0")/../../scripts/lib/common.sh"
source_dir=$KESTRIVAL_ROOT
build_dir="$(realpath -m "${1:-$source_dir/build-fuzz}")"
seconds="${KESTRIVAL_FUZZ_SECONDS:-60}"
read -r -a targets <<<"${KESTRIVAL_FUZZ_TARGETS:-screens assets}"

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
build_targets=(kestrival_assets)
for target in "${targets[@]}"; do
  build_targets+=("kestrival_fuzz_$target")
  [ "$target" = assets ] && build_targets+=(kestrival_fuzz_seeds)
done
cmake --build "$build_dir" -j "$(kestrival_jobs)" --target "${build_targets[@]}"

run_target() { # NAME: runs one fuzzer, leaves its exit status in $build_dir/fuzz-NAME.status
  local name="$1" corpus="$build_dir/fuzz-corpus-$1" artifacts="$build_dir/fuzz-artifacts-$1/"
  local seeds=() leaks=0
  mkdir -p "$corpus" "$artifacts"
  if [ "$name" = assets ]; then
    # The game's own files and a picture of every colour type and depth are
    # the seeds; a leak in loading one is a finding.
    mkdir -p "$build_dir/fuzz-seeds-assets"
    "$build_dir/tests/fuzz/kestrival_fuzz_seeds" "$build_dir/fuzz-seeds-assets" >/dev/null
    seeds=("$build_dir/res" "$build_dir/fuzz-seeds-assets")
    leaks=1
  fi
  local status=0
  # The screens' libraries keep caches for the whole run, so there only a
  # crash or a broken rule counts, not what SDL leaves behind at exit.
  ASAN_OPTIONS=detect_leaks=$leaks UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  KESTRIVAL_FUZZ_RES_DIR="$build_dir" KESTRIVAL_FUZZ_WORK_DIR="$build_dir" \
    "$build_dir/tests/fuzz/kestrival_fuzz_$name" "$corpus" "${seeds[@]}" \
      -max_total_time="$seconds" -rss_limit_mb=2048 -artifact_prefix="$artifacts" \
      -print_final_stats=1 >"$build_dir/fuzz-$name.log" 2>&1 || status=$?
  echo "$status" >"$build_dir/fuzz-$name.status"
}

for target in "${targets[@]}"; do
  run_target "$target" &
done
wait

failed=0
for target in "${targets[@]}"; do
  log="$build_dir/fuzz-$target.log"
  status="$(cat "$build_dir/fuzz-$target.status")"
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)"
  rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n1)"
  coverage="$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -n1)"
  echo "fuzzed the $target for ${seconds} s: ${runs:-?} executions, ${rate:-?} per second, ${coverage:-cov: ?}"
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$log"
    echo "crash found in the $target (exit $status); reproducer in $build_dir/fuzz-artifacts-$target/:"
    ls "$build_dir/fuzz-artifacts-$target/"
    failed=1
  fi
done
[ "$failed" -eq 0 ] || exit 1
echo "no crash"
