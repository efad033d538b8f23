#!/usr/bin/env bash
# Installs what is missing, builds the program optimised (only the program, not the benchmarks) and
# starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/installdeps.sh

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKIV_BUILD_TESTS=OFF
cmake --build build/release -j "$(nproc)" --target kivvekplus
exec build/release/kivvekplus "$@"
