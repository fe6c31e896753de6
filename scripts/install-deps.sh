#!/usr/bin/env bash
# Installs everything that building, testing and re-rendering the artwork need on a fresh Debian bookworm machine.
set -euo pipefail
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends \
  build-essential cmake ninja-build pkg-config git patch \
  juce-modules-source juce-tools \
  libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxext-dev libxinerama-dev \
  libxrandr-dev libxcursor-dev libxcomposite-dev libgl-dev libgtk-3-dev \
  libcurl4-gnutls-dev libjpeg-dev libpng-dev zlib1g-dev libexpat1-dev libflac-dev libvorbis-dev libogg-dev \
  libgtest-dev libgmock-dev libbenchmark-dev \
  fonts-jetbrains-mono \
  xvfb xauth x11-utils valgrind ccache \
  jackd2 xdotool openbox imagemagick x11-apps python3

# The Windows deliverables: Debian's MinGW-w64 cross compiler, zlib for it, and Wine on the
# virtual display to run them. libpng, libjpeg, expat and GoogleTest are cross-built from
# Debian's own sources by scripts/build-windows.sh, which needs source lines for apt-get source.
$SUDO apt-get install -y -q --no-install-recommends \
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev \
  wine64 dpkg-dev
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src ' /etc/apt/sources.list; then
  printf '%s\n' 'Types: deb-src' 'URIs: http://deb.debian.org/debian' 'Suites: bookworm bookworm-updates' \
    'Components: main' 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' \
    | $SUDO tee /etc/apt/sources.list.d/qc-deb-src.sources >/dev/null
  $SUDO apt-get update -q
fi
