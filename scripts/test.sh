#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and runs the whole test suite.
# Tests that open windows share one virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
xvfb-run -a -s "-screen 0 1920x1080x24" \
  ctest --test-dir build --output-on-failure -j "${QC_JOBS:-$(nproc)}"
# The hostile-input tests once more, with the address and undefined-behaviour sanitizers,
# and crafted state blocks through a VST3 host into the plug-in built the same way. Only the
# system's own code and the VST3 wrapper's copy are rebuilt; the framework's modules come
# from the compiler cache.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Release -DQC_SANITIZE=ON -DQC_BUILD_BENCH=OFF
cmake --build build-asan -j "${QC_JOBS:-$(nproc)}" --target qc_hostile_tests qc_vst3_host
ctest --test-dir build-asan --output-on-failure -j "${QC_JOBS:-$(nproc)}"
# The Windows leg: the Windows deliverables cross-built and tested under Wine.
# QC_SKIP_WINDOWS=1 skips it in a quick local run; CI never sets it.
if [ "${QC_SKIP_WINDOWS:-0}" != 1 ]; then
  bash scripts/test-windows.sh
fi
