#!/usr/bin/env bash
# Runs a program on a virtual display of its own with a window manager, so windows take the
# keyboard focus as on a desktop. Usage: under-window-manager.sh <program> [arguments]
set -u

if [ -z "${QC_UNDER_WM_DISPLAY:-}" ]; then
  QC_UNDER_WM_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
fi

command -v openbox >/dev/null || { echo "FAIL: openbox is not installed (scripts/install-deps.sh)"; exit 1; }
log="$(mktemp /tmp/quorvel-wm-XXXXXX.log)"
openbox --sm-disable >"$log" 2>&1 &
wm_pid=$!
trap 'kill "$wm_pid" 2>/dev/null; wait "$wm_pid" 2>/dev/null; rm -f "$log"' EXIT

# The manager is up once it has claimed the screen.
for _ in $(seq 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.1
done

"$@"
