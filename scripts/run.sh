#!/usr/bin/env bash
# Sets up a fresh machine, builds everything, installs the plug-ins into the user's
# plug-in folders and starts the standalone application.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
bash scripts/install-plugins.sh
exec "build/QuorvelComb_artefacts/Release/Standalone/Quorvel Comb"
