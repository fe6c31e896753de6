#!/usr/bin/env bash
# As a person would, under a window manager so the window takes the keyboard: clicks a panel
# key through the X server, then presses Return, which belongs to the host's transport and
# must not click the last key again. Covers BYPASS, UNDO and a comb key; Ctrl+Z at the end
# shows the keys did reach the panel. Screenshots are kept in the artefact folder.
# Usage: standalone-keys.sh <standalone application> <artefact folder>
set -u
app="$1"
artefacts="$2"

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
fi

here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=../../scripts/standalone-window.sh
source "$here/../../scripts/standalone-window.sh"

scale=1.0
launch_key="545 589"      # centre of the launch key (477, 540, 137, 98)
undo_key="714 548"        # UNDO (684, 530, 60, 36)
bypass_key="89 322"       # BYPASS (50, 308, 78, 28)
comb2_key="73 227"        # comb key 2: the panel's middle row, (52, 158, 74, 138)
lcd_area="782 557 172 67"
bypass_area="50 308 78 28"
comb_area="52 158 42 138"

work="$(mktemp -d /tmp/quorvel-keys-XXXXXX)"
mkdir -p "$artefacts"
wm_pid=""
trap 'qc_stop; [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null; rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*"
  [ -f "$work/window.ppm" ] && convert "$work/window.ppm" "$artefacts/standalone-keys-failed.png" 2>/dev/null
  [ -f "$work/app.log" ] && { echo "--- application log"; cat "$work/app.log"; }
  exit 1
}

command -v openbox >/dev/null || fail "openbox is not installed (scripts/install-deps.sh)"
openbox --sm-disable >"$work/wm.log" 2>&1 &
wm_pid=$!
sleep 1

# shot <name>: the panel now, and its regions as <name>-lcd, <name>-bypass and <name>-comb.
shot() {
  qc_shoot_window "$work/window.ppm" && qc_crop_panel "$work/window.ppm" "$work/$1.ppm" || return 1
  # shellcheck disable=SC2086
  qc_region "$work/$1.ppm" $lcd_area "$work/$1-lcd.ppm"
  # shellcheck disable=SC2086
  qc_region "$work/$1.ppm" $bypass_area "$work/$1-bypass.ppm"
  # shellcheck disable=SC2086
  qc_region "$work/$1.ppm" $comb_area "$work/$1-comb.ppm"
}

# differing <a> <b>: pixels of two region shots that differ by more than a trace of noise.
differing() {
  local n
  n="$(compare -metric AE -fuzz 12% "$work/$1.ppm" "$work/$2.ppm" null: 2>&1 | cut -d' ' -f1)"
  echo "${n%.*}"
}

# wait_change <region> <from shot> <new shot>: shoots until the region differs from before (10 s).
wait_change() {
  local give_up=$((SECONDS + 10)) n
  while [ "$SECONDS" -lt "$give_up" ]; do
    sleep 0.25
    shot "$3" || continue
    n="$(differing "$2-$1" "$3-$1")"
    [ "${n:-0}" -ge 40 ] 2>/dev/null && return 0
  done
  return 1
}

# same <region> <shot a> <shot b>
same() {
  local n
  n="$(differing "$2-$1" "$3-$1")"
  [ "${n:-999}" -lt 40 ] 2>/dev/null
}

# Return, then time for the panel to answer it (two refreshes and a repaint at most).
press_return() {
  xdotool key --clearmodifiers Return
  sleep 1.5
}

qc_prepare_home "$work/home" "$scale" 0 || fail "could not write the settings"
qc_start "$app" "$work/home" "$work/app.log"
qc_find_window || fail "no window of the application appeared"
xdotool windowactivate --sync "$qc_wid" 2>/dev/null
qc_locate_panel "$scale" || fail "the window does not hold the panel at scale $scale"
qc_wait_for_panel "$work" || fail "the panel's artwork is not where the layout puts it"
shot start || fail "no screenshot"

# Two new combs, then one step back: the LCD shows the first again.
# shellcheck disable=SC2086
qc_click $launch_key || fail "xdotool could not click"
wait_change lcd start first || fail "GENERATE did not change the LCD"
sleep 1.2
# shellcheck disable=SC2086
qc_click $launch_key
wait_change lcd first second || fail "a second GENERATE did not change the LCD"
sleep 1.2
shot second
# shellcheck disable=SC2086
qc_click $undo_key
wait_change lcd second undone || fail "UNDO did not change the LCD"
sleep 0.5
shot undone
same lcd first undone || fail "UNDO did not bring back the first comb's LCD"
press_return
shot after-undo-return
convert "$work/after-undo-return.ppm" "$artefacts/standalone-keys-undo.png" 2>/dev/null
same lcd undone after-undo-return || fail "Return after UNDO changed the LCD (a second step undone?)"

# shellcheck disable=SC2086
qc_click $bypass_key
wait_change bypass after-undo-return bypassed || fail "BYPASS did not light"
sleep 0.5
shot bypassed
press_return
shot after-bypass-return
convert "$work/after-bypass-return.ppm" "$artefacts/standalone-keys-bypass.png" 2>/dev/null
same bypass bypassed after-bypass-return || fail "Return after BYPASS switched bypass again"
same lcd undone after-bypass-return || fail "Return after BYPASS changed the LCD"

# shellcheck disable=SC2086
qc_click $comb2_key
wait_change comb after-bypass-return comb2 || fail "comb key 2 did not light"
sleep 0.5
shot comb2
press_return
shot after-comb-return
convert "$work/after-comb-return.ppm" "$artefacts/standalone-keys-comb.png" 2>/dev/null
same comb comb2 after-comb-return || fail "Return after a comb key changed the comb keys"
same bypass comb2 after-comb-return || fail "Return after a comb key switched bypass"
same lcd comb2 after-comb-return || fail "Return after a comb key changed the LCD"

# The panel's own shortcut still arrives: Ctrl+Z undoes the first new comb.
xdotool key --clearmodifiers ctrl+z
wait_change lcd after-comb-return ctrl-z || fail "Ctrl+Z did not reach the panel"
shot ctrl-z
same lcd start ctrl-z || fail "Ctrl+Z did not bring back the starting LCD"

echo "Return after BYPASS, UNDO and comb key 2 changed nothing; Ctrl+Z undid"
exit 0
