#!/usr/bin/env bash
# Copies the built plug-ins into the user's plug-in folders.
set -euo pipefail
cd "$(dirname "$0")/.."
art=build/QuorvelComb_artefacts/Release
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Quorvel Comb.vst3"
cp -R "$art/VST3/Quorvel Comb.vst3" "$HOME/.vst3/"
if [ -f "$art/CLAP/Quorvel Comb.clap" ]; then
  mkdir -p "$HOME/.clap"
  cp "$art/CLAP/Quorvel Comb.clap" "$HOME/.clap/"
fi
