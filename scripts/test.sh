#!/usr/bin/env bash
# Installs what is missing, builds (tests with AddressSanitizer and UBSan, the core tests once
# more with ThreadSanitizer), checks every file of the program and the benchmarks on its own, and
# runs every test; UI tests run under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/installdeps.sh

# The folders include one way only, down the floors the README's map shows.
bash scripts/checkfloors.sh
# Every flag bit, mask, firmware date and coupler kind is named once, in the header of its word.
bash scripts/checkflags.sh
# Every language-text number is named once, in common/textnumbers.h or its room's own text header,
# and passed by that name; every text the program can show (computed ones by their declared ranges)
# is worded in both languages and fits the arguments its uses pass.
python3 scripts/checktexts.py
# Inside a folder of ui/ and database/ the files include one way, a header and its .cpp as one.
python3 scripts/checkfolderloops.py
# The README's map names what the code holds, and the program finds no menu entry by its label.
python3 scripts/checkmapclaims.py

jobs=$(nproc)
# Each phase says when it starts, so a slow run shows where its time went.
phase() { echo "test.sh: $1 at ${SECONDS} s"; }
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
phase "test build"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKIV_SANITIZE=ON -DKIV_BUILD_BENCH=OFF
# The core tests once more under ThreadSanitizer, in three shards side by side (the bus tests mostly
# wait for their peers, so the shards share the cores well); any report fails the run. The build
# runs beside the test build at a low priority: it takes the cores the test build leaves idle (its
# links, its last batches) and gives them back at once; a quarter of the jobs, two at least, keeps
# both builds' compilers within the machine's memory. It still comes before the file-by-file check
# and the fuzz build, since its shards run after it.
threadchecks() {
  cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKIV_TSAN=ON -DKIV_BUILD_BENCH=OFF > build/tsan.log
  local tsanjobs=$((jobs / 4 + 1 < 2 ? 2 : jobs / 4 + 1))
  nice -n 10 cmake --build build/tsan -j "$tsanjobs" --target kivcore_tests >> build/tsan.log 2>&1 ||
    { cat build/tsan.log; return 1; }
  phase "thread-checker tests"
  local shards=3 failed=0 pids=()
  for ((shard = 0; shard < shards; ++shard)); do
    GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$shard TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
      build/tsan/tests/kivcore_tests --gtest_brief=1 > "build/tsan/shard$shard.log" 2>&1 &
    pids+=($!)
  done
  for ((shard = 0; shard < shards; ++shard)); do
    wait "${pids[$shard]}" || failed=1
    cat "build/tsan/shard$shard.log"
  done
  return $failed
}
mkdir -p build
threadchecks > build/threadchecks.log 2>&1 &
tsan=$!
# The user-interface tests take longest, so their program is built first and starts at once.
cmake --build build/test -j "$jobs" --target kivui_tests

# The user-interface tests run all in one process with their order shuffled, so no test may lean
# on those before it; the seed repeats the order. The run mostly waits for its windows, so it goes
# on beside the builds below. Without -noreset the server resets whenever its last client leaves;
# its display is looked for from number 200 on, clear of the core suites' own.
phase "UI tests started"
seed=$((RANDOM + 1))
echo "kivui_tests in one process: --gtest_shuffle --gtest_random_seed=$seed"
(cd build/test && LSAN_OPTIONS=suppressions=$PWD/../../tests/ui/lsan.supp timeout 1500 \
  xvfb-run -a -n 200 -s "-screen 0 1600x1200x24 -noreset" \
  tests/kivui_tests --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1 > kivui_oneprocess.log 2>&1) &
oneprocess=$!

phase "rest of the test build"
cmake --build build/test -j "$jobs"

# The core suites, each in a process of its own, beside the UI run: they too mostly wait for their
# simulated peers.
(cd build/test && xvfb-run -a -s "-screen 0 1600x1200x24 -noreset" \
  ctest --output-on-failure -j "$jobs" --timeout 300 -E '^kivui_tests[.]' > ctest_core.log 2>&1) &
core=$!

# The builds below run at the lowest priority, so the tests keep the processor when they need it
# and their waits stay short. A failed check is noted and the run goes on, so every result is told.
# Every file of the program and the benchmarks compiled on its own, outside the unity batches and
# without the precompiled header, for syntax only: a file that does not include what it uses fails.
# The check and the fuzz build below run side by side: each leaves cores idle the other can use
# (the check's last files, the fuzz build's links and its timed runs).
phase "file-by-file check"
cmake -S . -B build/nounity -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKIV_UNITY_BUILD=OFF \
  -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON -DKIV_BUILD_TESTS=OFF > /dev/null
nice -n 19 python3 scripts/compileeachfile.py build/nounity > build/eachfile.log 2>&1 &
eachfile=$!

# Every fuzz target for a short, bounded time; any crash, leak or sanitizer report fails the run.
phase "fuzzing"
fuzzing=0
bash scripts/fuzz.sh 20 || fuzzing=1
files=0
wait "$eachfile" || files=1
cat build/eachfile.log

phase "waiting for the tests"
threads=0
wait "$tsan" || threads=1
cat build/threadchecks.log
suites=0
wait "$core" || suites=$?
cat build/test/ctest_core.log
together=0
wait "$oneprocess" || together=$?
cat build/test/kivui_oneprocess.log
phase "done"
((files == 0 && fuzzing == 0 && suites == 0 && threads == 0 && together == 0))
