#!/usr/bin/env bash
# Configures and builds every deliverable, the tests and the benchmarks into ./build.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${QC_JOBS:-$(nproc)}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build build -j "$jobs"
