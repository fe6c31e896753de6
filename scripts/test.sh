#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and runs the whole test suite.
# Tests that open windows share one virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
xvfb-run -a -s "-screen 0 1920x1080x24" \
  ctest --test-dir build --output-on-failure -j "${QC_JOBS:-$(nproc)}"
