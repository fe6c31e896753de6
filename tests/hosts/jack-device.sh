#!/usr/bin/env bash
# Starts a JACK server of its own (dummy driver, a name no other run uses), then:
#  1. the audio-device tests play the processor through it;
#  2. the standalone application, its saved setup set to JACK, registers its ports with the
#     server and connects them to the server's system ports.
# The server and the application are stopped at the end, whatever happened.
# Usage: jack-device.sh <qc_jack_tests> <standalone application>
set -u
tests="$1"
app="$2"

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
fi

server="quorvel-test-$$"
export JACK_DEFAULT_SERVER="$server"
export JACK_NO_START_SERVER=1
work="$(mktemp -d /tmp/quorvel-jack-XXXXXX)"
jackpid=""
apppid=""

stop() {
  local pid="$1"
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null
  for _ in $(seq 1 20); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.25
  done
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}

# The server goes first, while its clients still answer: a server whose client was killed
# hard does not quit on its own, and killing it hard leaves its entry in JACK's shared
# registry, which holds eight servers (the ninth run on a machine would fail).
cleanup() {
  stop "$jackpid"
  stop "$apppid"
  # A client that outlives its server leaves its semaphore behind; the name is this run's own.
  rm -f /dev/shm/jack_sem.*_"$server"_*
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- jackd log"; cat "$work/jackd.log" 2>/dev/null
  [ -f "$work/app.log" ] && { echo "--- application log"; cat "$work/app.log"; }
  exit 1
}

# A long period and a generous client timeout: on a busy machine (the whole suite runs at
# once) a slow first block must not get the client thrown out as a zombie.
jackd --no-realtime --timeout 10000 --name "$server" -d dummy --rate 48000 --period 1024 >"$work/jackd.log" 2>&1 &
jackpid=$!

# Ready when a client can connect; bounded, and given up at once if the server died.
ready=0
for _ in $(seq 1 60); do
  kill -0 "$jackpid" 2>/dev/null || fail "jackd exited while starting"
  if jack_wait --check >/dev/null 2>&1 && jack_lsp 2>/dev/null | grep -q '^system:playback_1$'; then
    ready=1
    break
  fi
  sleep 0.25
done
[ "$ready" = 1 ] || fail "jackd was not ready after 15 s"

"$tests" || fail "the audio-device tests failed"

# The standalone keeps its settings in ~/.config; a fresh home holds a setup choosing JACK.
home="$work/home"
mkdir -p "$home/.config"
cat >"$home/.config/Quorvel Comb.settings" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"
                 audioDeviceRate="48000.0" audioDeviceBufferSize="1024"/>
  </VALUE>
</PROPERTIES>
EOF

HOME="$home" XDG_CONFIG_HOME="$home/.config" "$app" >"$work/app.log" 2>&1 &
apppid=$!

connected=0
for _ in $(seq 1 80); do
  kill -0 "$apppid" 2>/dev/null || fail "the standalone application exited"
  jack_lsp -c >"$work/ports" 2>/dev/null
  # jack_lsp -c lists each port, then the ports it is connected to, indented.
  if awk '
      /^[^ \t]/ { port = $0; next }
      { sub(/^[ \t]+/, ""); link[port "|" $0] = 1 }
      END {
        ok = ("Quorvel Comb:out_1|system:playback_1" in link) && ("Quorvel Comb:out_2|system:playback_2" in link)
        exit ok ? 0 : 1
      }' "$work/ports"; then
    connected=1
    break
  fi
  sleep 0.25
done
if [ "$connected" != 1 ]; then
  echo "--- ports"; cat "$work/ports"
  fail "the standalone's outputs never reached the server's playback ports"
fi

grep -q '^Quorvel Comb:in_1$' "$work/ports" || fail "the standalone has no JACK input port"
echo "the standalone application plays through JACK server $server"
exit 0
