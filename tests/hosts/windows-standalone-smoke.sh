#!/usr/bin/env bash
# Starts the Windows standalone application under Wine and checks that it shows its window
# and is still running after a few seconds. Runs in the caller's Wine prefix, on its display.
# Usage: windows-standalone-smoke.sh <wine> <"Quorvel Comb.exe"> [seconds]
set -u
wine="$1"
app="$2"
seconds="${3:-6}"

"$wine" "$app" >/dev/null 2>&1 &
pid=$!

shown=0
for _ in $(seq 1 "$((seconds * 2))"); do
  sleep 0.5
  if xwininfo -root -tree 2>/dev/null | grep -q '"Quorvel Comb"'; then
    shown=1
  fi
done

alive=1
kill -0 "$pid" 2>/dev/null || alive=0
"$(dirname "$wine")/wineserver" -k 2>/dev/null
wait "$pid" 2>/dev/null

if [ "$alive" != 1 ]; then
  echo "the standalone application exited early"
  exit 1
fi
if [ "$shown" != 1 ]; then
  echo "the standalone application showed no window named \"Quorvel Comb\""
  exit 1
fi
echo "the standalone application showed its window and was still running after ${seconds} s"
