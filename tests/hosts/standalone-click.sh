#!/usr/bin/env bash
# As a person would: starts the standalone application at editor scale 1.25, waits until
# its window shows the panel (spots of the panel's artwork where the layout puts them),
# clicks the GENERATE launch key through the X server and waits until the preset LCD
# reads differently. Both screenshots are kept in the artefact folder.
# Usage: standalone-click.sh <standalone application> <artefact folder>
set -u
app="$1"
artefacts="$2"

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
fi

here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=../../scripts/standalone-window.sh
source "$here/../../scripts/standalone-window.sh"

scale=1.25
launch_key="545 589"      # centre of the launch key (477, 540, 137, 98)
lcd_area="782 557 172 67" # the preset LCD

work="$(mktemp -d /tmp/quorvel-click-XXXXXX)"
mkdir -p "$artefacts"
trap 'qc_stop; rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*"
  [ -f "$work/app.log" ] && { echo "--- application log"; cat "$work/app.log"; }
  exit 1
}

qc_prepare_home "$work/home" "$scale" 0 || fail "could not write the settings"
qc_start "$app" "$work/home" "$work/app.log"
qc_find_window || fail "no window of the application appeared"
qc_locate_panel "$scale" || fail "the window does not hold the panel at scale $scale"
echo "window ${qc_win_w}x${qc_win_h}, panel ${qc_ed_w}x${qc_ed_h} at ${qc_ed_x},${qc_ed_y}"

ready=0
qc_wait_for_panel "$work" && ready=1
convert "$work/window.ppm" "$artefacts/standalone-before-generate.png" 2>/dev/null
[ "$ready" = 1 ] || fail "the panel's artwork is not where the layout puts it (worst spot off by ${qc_worst_spot:-?})"
echo "panel in place (worst anchor spot differs by $qc_worst_spot)"
cp "$work/panel.ppm" "$work/before.ppm"

# shellcheck disable=SC2086
qc_region "$work/before.ppm" $lcd_area "$work/lcd-before.ppm"
# shellcheck disable=SC2086
qc_click $launch_key || fail "xdotool could not click"

# Pixels of the LCD that moved by more than a trace of noise, until enough of them did.
changed=0
differing=0
give_up=$((SECONDS + 15))
while [ "$SECONDS" -lt "$give_up" ]; do
  sleep 0.25
  qc_shoot_window "$work/window.ppm" && qc_crop_panel "$work/window.ppm" "$work/after.ppm" || continue
  # shellcheck disable=SC2086
  qc_region "$work/after.ppm" $lcd_area "$work/lcd-after.ppm"
  differing="$(compare -metric AE -fuzz 12% "$work/lcd-before.ppm" "$work/lcd-after.ppm" null: 2>&1 | cut -d' ' -f1)"
  differing="${differing%.*}"
  if [ "${differing:-0}" -ge 40 ] 2>/dev/null; then
    changed=1
    break
  fi
done
convert "$work/window.ppm" "$artefacts/standalone-after-generate.png" 2>/dev/null
[ "$changed" = 1 ] || fail "the preset LCD did not change after a click on the launch key (${differing} pixels)"
qc_anchors_match "$work/after.ppm" "$work/artwork.ppm" "$work" >/dev/null || fail "the panel moved after the click"

echo "GENERATE clicked: $differing LCD pixels changed; screenshots in $artefacts"
exit 0
