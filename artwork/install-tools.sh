#!/usr/bin/env bash
# Tools for re-rendering the panel artwork (not needed to build or test).
set -euo pipefail
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends \
  povray python3-numpy python3-pil imagemagick fonts-jetbrains-mono
