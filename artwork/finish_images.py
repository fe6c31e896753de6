"""Turns the raw POV-Ray renders into the shipped images at their exact sizes.

usage: finish_images.py <render dir> <resources dir>"""
import os
import sys

import numpy as np
from PIL import Image

src, dst = sys.argv[1], sys.argv[2]


def load(name):
    return Image.open(os.path.join(src, name)).convert("RGBA")


def save(img, name, size):
    assert img.size == size, (name, img.size, size)
    img.save(os.path.join(dst, name), optimize=True)


def downscale(img, size):
    # resample premultiplied so transparent pixels do not bleed dark fringes
    a = np.asarray(img, np.float32) / 255.0
    pm = np.concatenate([a[..., :3] * a[..., 3:], a[..., 3:]], -1)
    chans = [Image.fromarray(pm[..., i], "F").resize(size, Image.LANCZOS) for i in range(4)]
    out = np.stack([np.asarray(c, np.float32) for c in chans], -1)
    alpha = np.clip(out[..., 3:], 0, 1)
    rgb = np.where(alpha > 1e-4, out[..., :3] / np.maximum(alpha, 1e-4), 0)
    res = np.concatenate([np.clip(rgb, 0, 1), alpha], -1)
    return Image.fromarray((res * 255 + 0.5).astype(np.uint8), "RGBA")


# knob: 320 x 320, transparent outside the skirt
save(downscale(load("knob.png"), (320, 320)), "knob_comb.png", (320, 320))

# key switch: the barrel disc that the code turns (62 % of the side) must be opaque
ks = np.asarray(downscale(load("keyswitch.png"), (320, 320))).copy()
yy, xx = np.mgrid[0:320, 0:320] + 0.5
disc = np.hypot(xx - 160, yy - 160) <= 0.31 * 320 + 1.0
ks[..., 3][disc] = 255
save(Image.fromarray(ks, "RGBA"), "keyswitch.png", (320, 320))

# keys: the middle strip that the three-slice drawing stretches is made exactly
# constant along x (one averaged column), so a stretched key shows no texture
src_cap = int(0.42 * 256)
for raw, name in (("key_0.png", "key_grey.png"), ("key_1.png", "key_lit.png")):
    k = np.asarray(downscale(load(raw), (256, 256)), np.float32)
    lo, hi = src_cap - 3, 256 - src_cap + 3
    col = k[:, lo:hi].mean(axis=1, keepdims=True)
    k[:, lo:hi] = col
    save(Image.fromarray((k + 0.5).astype(np.uint8), "RGBA"), name, (256, 256))

# launch button: the three states share every pixel outside the cover and button
closed = np.asarray(load("launch_0.png")).copy()
opened = np.asarray(load("launch_1.png")).copy()
pressed = np.asarray(load("launch_2.png")).copy()
region = np.zeros(closed.shape[:2], bool)
region[0:560, 100:720] = True            # key area (136, 140, 548, 392), cover swing and hinge
for img in (opened, pressed):
    img[~region] = closed[~region]
save(Image.fromarray(closed, "RGBA"), "launch_closed.png", (808, 646))
save(Image.fromarray(opened, "RGBA"), "launch_open.png", (808, 646))
save(Image.fromarray(pressed, "RGBA"), "launch_pressed.png", (808, 646))

# still specimen
save(load("specimen.png"), "specimen_comb.png", (360, 661))
