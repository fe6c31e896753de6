# Drives the standalone application's window on an X display as a person would: starts the
# application with a home folder of its own, finds its window and the panel inside it,
# takes screenshots and clicks points given in the panel's 1240 x 723 design space.
# Sourced by tests/hosts/standalone-click.sh and scripts/screenshot.sh; needs xdotool,
# ImageMagick, awk and python3 (for the settings file).

qc_here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
qc_design_w=1240
qc_design_h=723
qc_app_pid=""
qc_wid=""

# qc_prepare_home <home> <ui scale> <modulation page 0|1>
# A fresh home whose settings restore a state with that editor scale and page.
qc_prepare_home() {
  mkdir -p "$1/.config"
  python3 "$qc_here/standalone-settings.py" "$1/.config/Quorvel Comb.settings" --ui-scale "$2" --mod-page "$3"
}

# qc_start <application> <home> <log file>
qc_start() {
  HOME="$2" XDG_CONFIG_HOME="$2/.config" "$1" >"$3" 2>&1 &
  qc_app_pid=$!
}

qc_stop() {
  [ -n "$qc_app_pid" ] || return 0
  kill "$qc_app_pid" 2>/dev/null
  for _ in $(seq 1 20); do
    kill -0 "$qc_app_pid" 2>/dev/null || break
    sleep 0.25
  done
  kill -9 "$qc_app_pid" 2>/dev/null
  wait "$qc_app_pid" 2>/dev/null
  qc_app_pid=""
}

# Waits (bounded) for the application's visible top-level window; sets qc_wid.
qc_find_window() {
  qc_wid=""
  for _ in $(seq 1 80); do
    kill -0 "$qc_app_pid" 2>/dev/null || return 1
    qc_wid="$(xdotool search --onlyvisible --pid "$qc_app_pid" --name '^Quorvel Comb$' 2>/dev/null | head -n 1)"
    [ -n "$qc_wid" ] && return 0
    sleep 0.25
  done
  return 1
}

# qc_locate_panel <ui scale>
# Sets qc_win_w/h (the window), qc_ed_x/y/w/h (the editor inside it, in window pixels) and
# qc_scale. The editor is round(1240 s) x round(723 s), as wide as the window less an equal
# border on both sides, and sits at the bottom of the window less that border; above it
# are the window's title bar and any notice of the application.
qc_locate_panel() {
  local geometry
  geometry="$(xdotool getwindowgeometry --shell "$qc_wid")" || return 1
  qc_win_w="$(sed -n 's/^WIDTH=//p' <<<"$geometry")"
  qc_win_h="$(sed -n 's/^HEIGHT=//p' <<<"$geometry")"
  qc_scale="$1"
  qc_ed_w="$(awk -v s="$1" -v d="$qc_design_w" 'BEGIN { printf "%d", d * s + 0.5 }')"
  qc_ed_h="$(awk -v s="$1" -v d="$qc_design_h" 'BEGIN { printf "%d", d * s + 0.5 }')"
  local spare=$((qc_win_w - qc_ed_w))
  if [ "$spare" -lt 0 ] || [ $((spare % 2)) -ne 0 ] || [ "$spare" -gt 16 ]; then
    echo "window ${qc_win_w}x${qc_win_h} does not hold a ${qc_ed_w}x${qc_ed_h} editor at scale $1" >&2
    return 1
  fi
  local border=$((spare / 2))
  qc_ed_x=$border
  qc_ed_y=$((qc_win_h - border - qc_ed_h))
  [ "$qc_ed_y" -ge 0 ] || return 1
}

# qc_to_window <design x> <design y>: window pixel of a design-space point.
qc_to_window() {
  awk -v x="$1" -v y="$2" -v ex="$qc_ed_x" -v ey="$qc_ed_y" -v s="$(qc_pixels_per_unit)" \
    'BEGIN { printf "%d %d\n", ex + x * s + 0.5, ey + y * s + 0.5 }'
}

# Window pixels per design-space unit.
qc_pixels_per_unit() {
  awk -v w="$qc_ed_w" -v d="$qc_design_w" 'BEGIN { printf "%.6f", w / d }'
}

# qc_shoot_window <file>: the whole window as the X server has it.
qc_shoot_window() {
  import -window "$qc_wid" "$1" 2>/dev/null
}

# qc_crop_panel <window shot> <file>: the editor alone.
qc_crop_panel() {
  convert "$1" -crop "${qc_ed_w}x${qc_ed_h}+${qc_ed_x}+${qc_ed_y}" +repage "$2"
}

# qc_region <panel shot> <x> <y> <w> <h> <file>: a design-space rectangle of a panel shot.
qc_region() {
  local geometry
  geometry="$(awk -v x="$2" -v y="$3" -v w="$4" -v h="$5" -v s="$(qc_pixels_per_unit)" 'BEGIN {
    left = int(x * s + 0.5); top = int(y * s + 0.5)
    printf "%dx%d+%d+%d", int((x + w) * s + 0.5) - left, int((y + h) * s + 0.5) - top, left, top }')"
  convert "$1" -crop "$geometry" +repage "$6"
}

# qc_click <design x> <design y>: one left click there, through the X server.
qc_click() {
  local point
  point="$(qc_to_window "$1" "$2")"
  # shellcheck disable=SC2086
  xdotool mousemove --window "$qc_wid" $point click 1
}

# Design-space spots (12 x 12, top left given) of the panel's artwork, clear of every
# control and text: five screw heads, whose slots make a panel found even two pixels off
# its place differ plainly from the artwork, and one spot of plain paint.
qc_anchor_spots=("614 14" "16 352" "1211 352" "324 680" "1079 680" "1160 470")

# qc_artwork_at_scale <file>: the panel's background picture at the editor's size.
qc_artwork_at_scale() {
  convert "$qc_here/../resources/bg_comb.jpg" -resize "${qc_ed_w}x${qc_ed_h}!" "$1"
}

# qc_anchors_match <panel shot> <artwork at scale> <scratch folder>
# Prints the largest difference (normalised RMS, 0..1) between a spot of the shot and the
# artwork that belongs there; true when every spot is within 0.08 (in place, a spot
# differs by a few hundredths through resampling; two pixels off, by more than 0.13).
qc_anchors_match() {
  local worst=0 d ax ay
  for spot in "${qc_anchor_spots[@]}"; do
    read -r ax ay <<<"$spot"
    qc_region "$1" "$ax" "$ay" 12 12 "$3/spot.ppm"
    qc_region "$2" "$ax" "$ay" 12 12 "$3/expected.ppm"
    d="$(compare -metric RMSE "$3/spot.ppm" "$3/expected.ppm" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p')"
    worst="$(awk -v a="$worst" -v b="${d:-1}" 'BEGIN { print (b > a) ? b : a }')"
  done
  echo "$worst"
  awk -v w="$worst" 'BEGIN { exit !(w <= 0.08) }'
}

# qc_wait_for_panel <scratch folder>: shoots until the panel shows (20 s at most); leaves the
# window shot in <scratch>/window.ppm and the panel in <scratch>/panel.ppm.
qc_wait_for_panel() {
  [ -f "$1/artwork.ppm" ] || qc_artwork_at_scale "$1/artwork.ppm"
  local give_up=$((SECONDS + 20))
  while [ "$SECONDS" -lt "$give_up" ]; do
    if qc_shoot_window "$1/window.ppm" && qc_crop_panel "$1/window.ppm" "$1/panel.ppm" \
       && qc_worst_spot="$(qc_anchors_match "$1/panel.ppm" "$1/artwork.ppm" "$1")"; then
      return 0
    fi
    sleep 0.25
  done
  return 1
}

# Moves the pointer off the window, so no hover look or tooltip shows in a screenshot.
qc_move_pointer_away() {
  xdotool mousemove 0 0
}
