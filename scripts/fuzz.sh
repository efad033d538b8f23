#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs each for a bounded time, all at once.
# Usage: bash scripts/fuzz.sh [seconds per target]   (default 20; for a long run: 600)
# Needs the test build (build/test) for the seed writer; scripts/test.sh makes it first.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
fuzz=$(pwd)/build/fuzz   # absolute: the targets work in a temporary folder of their own
kept=$(pwd)/tests/fuzz/corpus   # the inputs that found new edges, kept in the repository

cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++-14 \
  -DKIV_FUZZ=ON -DKIV_BUILD_TESTS=OFF -DKIV_BUILD_BENCH=OFF
# Built at the lowest priority: tests may run beside it.
nice -n 19 cmake --build build/fuzz -j "$(nproc)"

rm -rf "$fuzz/seeds"
ASAN_OPTIONS=detect_leaks=0 build/test/tests/kivfuzzseeds "$fuzz/seeds"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
pids=()
names=()
for target in "$fuzz"/tests/fuzz/fuzz*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus=$fuzz/corpus/$name
  mkdir -p "$corpus" "$kept/$name" "$fuzz/findings/$name" "$fuzz/seeds/$name"
  # New inputs go to the build folder; the kept corpus is read, so the run starts where the last one stopped.
  "$target" "$corpus" "$kept/$name" "$fuzz/seeds/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$fuzz/findings/$name/" -print_final_stats=1 > "$fuzz/$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
done

failed=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    log=$fuzz/${names[$i]}.log
    runs=$(grep -E 'stat::number_of_executed_units' "$log" | awk '{print $2}')
    coverage=$(grep -oE 'cov: [0-9]+' "$log" | tail -1 | awk '{print $2}')
    echo "fuzz ${names[$i]}: $runs runs ($((runs / seconds))/s), coverage $coverage edges, no finding"
  else
    echo "fuzz ${names[$i]}: FINDING (see $fuzz/${names[$i]}.log and $fuzz/findings/${names[$i]}/)"
    tail -40 "$fuzz/${names[$i]}.log"
    failed=1
  fi
done
# The inputs of this run that reach edges the kept corpus does not join it; only small files, so
# the repository stays small. A run with a finding adds nothing.
if [ "$failed" = 0 ]; then
  for name in "${names[@]}"; do
    small=$fuzz/small/$name
    rm -rf "$small"
    mkdir -p "$small"
    find "$fuzz/corpus/$name" -type f -size -4k -exec cp {} "$small" \;
    "$fuzz/tests/fuzz/$name" -merge=1 "$kept/$name" "$small" > "$fuzz/$name.merge.log" 2>&1
    echo "fuzz $name: $(find "$kept/$name" -type f | wc -l) inputs kept in tests/fuzz/corpus/$name"
  done
fi
exit $failed
