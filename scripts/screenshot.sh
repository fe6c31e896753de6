#!/usr/bin/env bash
# Takes a screenshot of the standalone application's panel on a virtual display and
# writes it as PNG (by default docs/screenshot.png, the picture at the top of README.md).
# The application runs with a temporary home folder: nothing of the user's is read or kept.
#
#   scripts/screenshot.sh [--scale S] [--page lfo|env] [--draw] [--generate] [--out FILE]
#                         [--app PATH]
#
#   --scale S     editor scale, 0.6 .. 1.75 (default 1)
#   --page P      modulation page shown: lfo (default) or env
#   --draw        click DRAW first (the voicing pad)
#   --generate    click the GENERATE launch key and shoot as the panel answers
set -euo pipefail
cd "$(dirname "$0")/.."

app="build/QuorvelComb_artefacts/Release/Standalone/Quorvel Comb"
out="docs/screenshot.png"
scale=1
page=0
draw=0
generate=0
while [ $# -gt 0 ]; do
  case "$1" in
    --scale) scale="$2"; shift 2 ;;
    --page) [ "$2" = env ] && page=1 || page=0; shift 2 ;;
    --draw) draw=1; shift ;;
    --generate) generate=1; shift ;;
    --out) out="$2"; shift 2 ;;
    --app) app="$2"; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 2560x1600x24" "$0" --scale "$scale" --page "$([ "$page" = 1 ] && echo env || echo lfo)" \
    $([ "$draw" = 1 ] && echo --draw) $([ "$generate" = 1 ] && echo --generate) --out "$out" --app "$app"
fi

[ -x "$app" ] || { echo "no standalone application at $app (scripts/build.sh builds it)" >&2; exit 1; }

# shellcheck source=standalone-window.sh
source scripts/standalone-window.sh
work="$(mktemp -d /tmp/quorvel-shot-XXXXXX)"
trap 'qc_stop; rm -rf "$work"' EXIT

qc_prepare_home "$work/home" "$scale" "$page"
qc_start "$app" "$work/home" "$work/app.log"
qc_find_window || { cat "$work/app.log"; echo "no window appeared" >&2; exit 1; }
qc_locate_panel "$scale"
qc_wait_for_panel "$work" || { echo "the panel did not show (worst spot off by ${qc_worst_spot:-?})" >&2; exit 1; }

if [ "$draw" = 1 ]; then
  qc_click 512 124 # DRAW
  sleep 0.5
fi
if [ "$generate" = 1 ]; then
  qc_click 545 589 # the launch key
  sleep 0.45       # the cover is open and the new comb sweeps in
else
  sleep 0.3
fi
qc_move_pointer_away
qc_shoot_window "$work/window.ppm"
qc_crop_panel "$work/window.ppm" "$work/panel.png"
mkdir -p "$(dirname "$out")"
convert "$work/panel.png" -strip "$out" # no time stamps: the same panel gives the same file
echo "wrote $out (${qc_ed_w}x${qc_ed_h})"
