#!/usr/bin/env bash
# Installs what is missing, builds (tests with AddressSanitizer and UBSan, the core tests once
# more with ThreadSanitizer, program and benchmarks file by file) and runs every test; UI tests run
# under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/installdeps.sh

# The folders include one way only, down the floors the README's map shows.
bash scripts/checkfloors.sh
# Every flag bit is named once, in the header of its word.
bash scripts/checkflags.sh
# Every language-text number is named once, in common/textnumbers.h, and passed by that name; every
# text the program can show (computed ones by their declared ranges) is worded in both languages and
# fits the arguments its uses pass.
python3 scripts/checktexts.py

jobs=$(nproc)
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKIV_SANITIZE=ON -DKIV_BUILD_BENCH=OFF
cmake --build build/test -j "$jobs"
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKIV_TSAN=ON -DKIV_BUILD_BENCH=OFF
cmake --build build/tsan -j "$jobs" --target kivcore_tests
# The program and the benchmarks once more with every file compiled on its own, outside the unity
# batches, so a file that does not include what it uses fails here; unoptimised, as that is cheapest.
cmake -S . -B build/nounity -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 \
  -DKIV_UNITY_BUILD=OFF -DKIV_BUILD_TESTS=OFF
cmake --build build/nounity -j "$jobs"

# Every fuzz target for a short, bounded time; any crash, leak or sanitizer report fails the run.
bash scripts/fuzz.sh 20

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Without -noreset the server resets whenever its last client leaves, and a test process that
# connects in that moment finds no display; each test suite runs in a process of its own.
cd build/test
# Beside the suites, the whole user-interface program runs once more in one process with its
# tests shuffled, so no test may lean on those before it; the seed repeats the order. Its virtual
# display is looked for from number 200 on, clear of the suites' own.
seed=$((RANDOM + 1))
echo "kivui_tests in one process: --gtest_shuffle --gtest_random_seed=$seed"
LSAN_OPTIONS=suppressions=$PWD/../../tests/ui/lsan.supp timeout 600 \
  xvfb-run -a -n 200 -s "-screen 0 1600x1200x24 -noreset" \
  tests/kivui_tests --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1 > kivui_oneprocess.log 2>&1 &
oneprocess=$!
suites=0
xvfb-run -a -s "-screen 0 1600x1200x24 -noreset" ctest --output-on-failure -j "$jobs" --timeout 300 || suites=$?
together=0
wait "$oneprocess" || together=$?
cat kivui_oneprocess.log
((suites == 0 && together == 0)) || exit 1

# The core tests once more under ThreadSanitizer, in three shards side by side (the bus tests mostly
# wait for their peers, so the shards share the cores well); any report fails the run.
cd ../..
shards=3
pids=()
for ((shard = 0; shard < shards; ++shard)); do
  GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$shard TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    build/tsan/tests/kivcore_tests --gtest_brief=1 > "build/tsan/shard$shard.log" 2>&1 &
  pids+=($!)
done
failed=0
for ((shard = 0; shard < shards; ++shard)); do
  wait "${pids[$shard]}" || failed=1
  cat "build/tsan/shard$shard.log"
done
exit "$failed"
