#!/usr/bin/env bash
# The Windows leg: cross-builds the Windows deliverables and tests (scripts/build-windows.sh)
# and runs them under Wine on a virtual display, in a Wine prefix and home folder of their own
# that are removed afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "$@"
fi

bash scripts/build-windows.sh

wine=/usr/lib/wine/wine64
out="$root/build-windows"
art="$out/QuorvelComb_artefacts/Release"
exe="$art/Standalone/Quorvel Comb.exe"
vst3="$art/VST3/Quorvel Comb.vst3/Contents/x86_64-win/Quorvel Comb.vst3"
clap="$art/CLAP/Quorvel Comb.clap"

work="$(mktemp -d /tmp/quorvel-wine-XXXXXX)"
cleanup() {
  WINEPREFIX="$work/prefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/home"
export HOME="$work/home" WINEPREFIX="$work/prefix" WINEARCH=win64 WINEDEBUG=-all
# No downloads of Wine's browser and .NET stand-ins when the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="

echo "== creating the Wine prefix"
# Making a prefix has failed once in a while on a loaded machine; a second try has always made it.
if ! "$wine" wineboot --init >/dev/null 2>&1; then
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
  "$wine" wineboot --init >/dev/null 2>&1
fi
/usr/lib/wine/wineserver -w

winpath() { "$wine" winepath -w "$1" 2>/dev/null | tr -d '\r'; }

status=0
run() { # name command...
  echo "== $1"
  shift
  if ! "$@"; then
    echo "== FAILED"
    status=1
  fi
}

run "engine tests" "$wine" "$out/tests/qc_engine_tests.exe"
run "system tests" "$wine" "$out/tests/qc_tests.exe"
run "version resource" "$wine" "$out/tests/qc_version_resource_tests.exe" "$(winpath "$exe")" "$(winpath "$vst3")"
# The framework's Windows hosting takes the library inside the bundle.
run "VST3 host" "$wine" "$out/tests/qc_vst3_host_artefacts/Release/qc_vst3_host.exe" "$(winpath "$vst3")"
run "CLAP host" env QC_CLAP_PATH="$(winpath "$clap")" "$wine" "$out/tests/hosts/clap/clap_module_tests.exe"
run "standalone starts" bash tests/hosts/windows-standalone-smoke.sh "$wine" "$exe" 6

exit "$status"
