#!/usr/bin/env bash
# Cross-builds the Windows deliverables and their tests into ./build-windows with Debian's
# MinGW-w64 compiler: "Quorvel Comb.exe", "Quorvel Comb.vst3" and "Quorvel Comb.clap", Release.
# libpng, libjpeg, expat and GoogleTest are built for Windows from Debian's own sources,
# once, into build-windows/deps; a rerun reuses them.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
jobs="${QC_JOBS:-$(nproc)}"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
deps="$root/build-windows/deps"
prefix="$deps/prefix"
export QC_WINDOWS_DEPS="$prefix"
mkdir -p "$deps/src" "$prefix"

# One static library from a CMake source tree, unless an earlier run installed it.
cross_build() { # name source-dir stamp cmake-args...
  local name="$1" src="$2" stamp="$prefix/.$1.done"
  shift 2
  [ -f "$stamp" ] && return 0
  cmake -S "$src" -B "$deps/build-$name" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >"$deps/$name.log"
  cmake --build "$deps/build-$name" -j "$jobs" >>"$deps/$name.log"
  cmake --install "$deps/build-$name" >>"$deps/$name.log"
  touch "$stamp"
}

# Debian's source package, unpacked with its patches applied.
debian_source() { # package -> prints the unpacked folder
  local pkg="$1"
  if ! ls -d "$deps/src/$pkg"/*/ >/dev/null 2>&1; then
    mkdir -p "$deps/src/$pkg"
    (cd "$deps/src/$pkg" && apt-get source -q "$pkg" >/dev/null 2>&1) \
      || { echo "apt-get source $pkg failed (are deb-src lines configured? run scripts/install-deps.sh)" >&2; exit 1; }
  fi
  ls -d "$deps/src/$pkg"/*/ | head -n 1
}

cross_build libpng "$(debian_source libpng1.6)" \
  -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON
jpeg_src="$(debian_source libjpeg-turbo)"
cross_build libjpeg "$jpeg_src" \
  -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF
# The framework's JPEG reader reads the library's internal declarations, as Debian installs them.
cp "$jpeg_src/jpegint.h" "$prefix/include/"
# It also includes the library inside a namespace of its own and expects `boolean` there; the
# library's Windows header skips that type when the system's header has already declared the
# same one. Declare it always: a repeated declaration of the same type is harmless.
sed -i 's|^#ifndef __RPCNDR_H__ .*|#if 1|' "$prefix/include/jconfig.h"
# Debian's patches test `XML_DTD == 1`, as its own configure defines it; the CMake header
# defines it empty.
expat_src="$(debian_source expat)expat"
sed -i 's/^#cmakedefine XML_DTD$/#cmakedefine XML_DTD 1/' "$expat_src/expat_config.h.cmake"
cross_build expat "$expat_src" \
  -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF \
  -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_FUZZERS=OFF
cross_build googletest /usr/src/googletest -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=OFF

# JUCE's VST3 packaging marks the bundle folder with the Windows `attrib` command;
# outside Windows the folder needs no marking, so a stand-in that does nothing will do.
mkdir -p "$deps/bin"
printf '#!/bin/sh\nexit 0\n' >"$deps/bin/attrib"
chmod +x "$deps/bin/attrib"
export PATH="$deps/bin:$PATH"

cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DQC_WINDOWS_DEPS="$prefix" -DJUCE_DIR=/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 \
  -DQC_BUILD_BENCH=OFF "$@"
cmake --build build-windows -j "$jobs" --target QuorvelComb_Standalone QuorvelComb_VST3 QuorvelComb_CLAP \
  qc_tests qc_engine_tests qc_vst3_host clap_module_tests qc_version_resource_tests
