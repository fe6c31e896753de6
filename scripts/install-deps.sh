#!/usr/bin/env bash
# Installs everything that building, testing and re-rendering the artwork need on a fresh Debian bookworm machine.
set -euo pipefail
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends \
  build-essential cmake ninja-build pkg-config git \
  juce-modules-source juce-tools \
  libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxext-dev libxinerama-dev \
  libxrandr-dev libxcursor-dev libxcomposite-dev libgl-dev libgtk-3-dev \
  libcurl4-gnutls-dev libjpeg-dev libpng-dev zlib1g-dev libexpat1-dev libflac-dev libvorbis-dev libogg-dev \
  libgtest-dev libgmock-dev libbenchmark-dev \
  fonts-jetbrains-mono \
  xvfb xauth valgrind ccache \
  jackd2 xdotool imagemagick x11-apps python3
