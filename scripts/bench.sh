#!/usr/bin/env bash
# Builds the program and every benchmark optimised in build/release and runs the benchmarks from
# their build folder under a virtual X server. Names given (scalebench, monitorbench ...) run only
# those; arguments after "--" go to each benchmark program (Google Benchmark's own flags).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/installdeps.sh

names=()
while [[ $# -gt 0 && "$1" != "--" ]]; do
  names+=("$1")
  shift
done
[[ "${1:-}" == "--" ]] && shift

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKIV_BUILD_BENCH=ON -DKIV_BUILD_TESTS=OFF
cmake --build build/release -j "${KIV_JOBS:-$(nproc)}"

cd build/release/bench
if [[ ${#names[@]} -eq 0 ]]; then
  for program in bench_*; do
    names+=("${program#bench_}")
  done
fi
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
for name in "${names[@]}"; do
  echo "== $name"
  xvfb-run -a -s "-screen 0 1600x1200x24 -noreset" "./bench_$name" "$@"
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
