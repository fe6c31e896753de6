#!/usr/bin/env bash
# Starts the standalone application with a fresh home folder and checks that it is
# still running after a few seconds. Opens its own virtual display when none is set.
set -u
app="$1"
seconds="${2:-4}"

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
fi

home="$(mktemp -d /tmp/quorvel-standalone-home-XXXXXX)"
trap 'rm -rf "$home"' EXIT

HOME="$home" "$app" &
pid=$!
sleep "$seconds"

if ! kill -0 "$pid" 2>/dev/null; then
  wait "$pid"
  echo "the standalone application exited early (status $?)"
  exit 1
fi

kill "$pid"
for _ in 1 2 3 4 5 6 7 8 9 10; do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.5
done
kill -9 "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
echo "the standalone application was still running after ${seconds} s"
exit 0
