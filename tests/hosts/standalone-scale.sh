#!/usr/bin/env bash
# Opens and closes the standalone application's window again and again, as a person would
# (closed with the title bar's close button, so the application saves its state), with a
# stored editor scale of 1.25, and checks the stored scale never drifts: only the user or
# the host resizing the shown window may change it, never the window being set up.
# Usage: standalone-scale.sh <standalone application> [launches]
set -u
app="$1"
launches="${2:-6}"

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
fi

here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=../../scripts/standalone-window.sh
source "$here/../../scripts/standalone-window.sh"

work="$(mktemp -d /tmp/quorvel-scale-XXXXXX)"
trap 'qc_stop; rm -rf "$work"' EXIT
settings="$work/home/.config/Quorvel Comb.settings"

fail() {
  echo "FAIL: $*"
  [ -f "$work/app.log" ] && { echo "--- application log"; cat "$work/app.log"; }
  exit 1
}

qc_prepare_home "$work/home" 1.25 0 || fail "could not write the settings"
for i in $(seq 1 "$launches"); do
  qc_start "$app" "$work/home" "$work/app.log"
  qc_find_window || fail "launch $i: no window of the application appeared"
  # Closed at different moments of its first second, when a window being set up moves most.
  sleep "$(awk -v i="$i" 'BEGIN { printf "%.2f", 0.15 * (i % 4) + 0.1 }')"
  geometry="$(xdotool getwindowgeometry --shell "$qc_wid")" || fail "launch $i: the window went away"
  width="$(sed -n 's/^WIDTH=//p' <<<"$geometry")"
  xdotool mousemove --window "$qc_wid" $((width - 14)) 12 click 1
  for _ in $(seq 1 40); do
    kill -0 "$qc_app_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$qc_app_pid" 2>/dev/null && fail "launch $i: the close button did not quit the application"
  wait "$qc_app_pid" 2>/dev/null
  qc_app_pid=""
  stored="$(python3 "$here/../../scripts/standalone-settings.py" "$settings" --print-ui-scale)"
  echo "launch $i: window ${width} wide, stored scale $stored"
  [ "$stored" = "1.25" ] || fail "launch $i: the stored scale became $stored"
done
echo "the stored scale stayed 1.25 over $launches launches"
