#!/usr/bin/env bash
# Renders every panel image into resources/. Deterministic: fixed seeds, no
# jittered sampling. Takes a few minutes; set JOBS to the threads POV-Ray may use.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
res="$(cd "$here/.." && pwd)/resources"
work="${WORK:-$here/build}"
jobs="${JOBS:-4}"
py=/usr/bin/python3
mkdir -p "$work/frames" "$res"

pov() { # scene width height output [declares...]
  local scene=$1 w=$2 h=$3 out=$4; shift 4
  povray -GA -D +W"$w" +H"$h" +A0.1 +AM2 +R3 +UA +FN +WT"$jobs" "$@" \
    +I"$here/pov/$scene" +O"$work/$out"
}

pov knob.pov 640 640 knob.png
pov keyswitch.pov 640 640 keyswitch.png
pov key.pov 512 512 key_0.png Declare=Lit=0
pov key.pov 512 512 key_1.png Declare=Lit=1
for s in 0 1 2; do pov launch.pov 808 646 "launch_$s.png" Declare=State="$s"; done
pov tube.pov 436 748 tube.png
pov specimen.pov 360 661 specimen.png Declare=Frame=0 +K0

# 178 frames of one seamless loop (clock 0 .. 177/178)
rm -f "$work"/frames/f*.png
povray -GA -D +W288 +H514 +A0.1 +AM2 +R2 +UA +FN +WT"$jobs" Declare=Frame=1 \
  +KFI0 +KFF177 +KC +I"$here/pov/specimen.pov" +O"$work/frames/f.png"

cd "$here"
$py finish_images.py "$work" "$res"
$py background.py "$res/bg_comb.jpg" "$work/tube.png"
$py pack_frames.py "$res/specimen_frames.bin" "$work"/frames/f*.png
$py logo.py "$res/zubo_logo_sphere.svg"
cp /usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Bold.ttf "$res/"
cp /usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Medium.ttf "$res/"
echo "rendered into $res"
