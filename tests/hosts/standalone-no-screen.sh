#!/usr/bin/env bash
# Starts the standalone application where there is no screen to open its window on (a display
# that nobody serves, and none named at all): each time it must end by itself with status 1 and
# say why, never crash or hang. Usage: standalone-no-screen.sh <standalone application>
set -u
app="$1"

home="$(mktemp -d /tmp/quorvel-no-screen-XXXXXX)"
trap 'rm -rf "$home"' EXIT

# A display number with no server behind it.
n=4242
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done

failed=0
for display in ":$n" ""; do
  if [ -n "$display" ]; then
    HOME="$home" DISPLAY="$display" timeout 30 "$app" >"$home/out.log" 2>&1
  else
    HOME="$home" timeout 30 env -u DISPLAY "$app" >"$home/out.log" 2>&1
  fi
  status=$?
  if [ "$status" -ne 1 ] || ! grep -q "no screen to open the window on" "$home/out.log"; then
    echo "FAIL: with DISPLAY='$display' the application ended with status $status:"
    cat "$home/out.log"
    failed=1
  fi
done

[ "$failed" -eq 0 ] && echo "without a screen the application said so and ended with status 1"
exit "$failed"
