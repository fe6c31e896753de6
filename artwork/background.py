"""Panel background, 2480 x 1446 (twice the 1240 x 723 layout grid).

Worn olive paint on steel: a height field (raised bezels, recesses, engraved
seams, screws) is lit from the upper left; chipped paint, scratches and grime
come from seeded noise. The tube on the right is shaded analytically.
Every position below is in layout units and doubled on output."""
import sys
import numpy as np
from PIL import Image, ImageDraw

from common import (fractal_noise, blur, grid, sd_round_rect, smoothstep, shade,
                    to_linear, save_rgb, rng)

TUBE = sys.argv[2]
S = 2
W, H = 1240 * S, 723 * S
xs, ys = grid(H, W)

height = np.zeros((H, W), np.float32)
# albedo in linear light, plus how much bare metal shows (0 paint .. 1 metal)
olive = to_linear(np.array([88, 92, 66]) / 255.0)
metal_col = to_linear(np.array([124, 124, 116]) / 255.0)
dark_col = to_linear(np.array([16, 17, 14]) / 255.0)

albedo = np.ones((H, W, 3), np.float32) * olive
bare = np.zeros((H, W), np.float32)
gloss = np.full((H, W), 0.10, np.float32)
edges = np.zeros((H, W), np.float32)   # where wear concentrates
paint = np.ones((H, W), np.float32)    # 1 on painted steel, 0 on glass and inlays


def rr(x, y, w, h, r):
    return sd_round_rect(xs, ys, x * S, y * S, w * S, h * S, r * S)


def raise_rect(x, y, w, h, r, amount, bevel):
    d = rr(x, y, w, h, r)
    prof = smoothstep(0, bevel * S, -d)
    global height, edges
    height += amount * S * prof
    edges = np.maximum(edges, np.exp(-np.abs(d) / (3.0 * S)))
    return d


def recess(x, y, w, h, r, depth, bevel, fill=None, fill_gloss=None):
    d = rr(x, y, w, h, r)
    prof = smoothstep(0, bevel * S, -d)
    global height, edges
    height -= depth * S * prof
    edges = np.maximum(edges, np.exp(-np.abs(d) / (3.0 * S)))
    if fill is not None:
        m = smoothstep(-0.5 * S, -bevel * S, d)[..., None]
        albedo[:] = albedo * (1 - m) + fill * m
        if fill_gloss is not None:
            paint[:] = np.minimum(paint, 1 - m[..., 0])
        if fill_gloss is not None:
            gloss[:] = gloss * (1 - m[..., 0]) + fill_gloss * m[..., 0]
    return d


def groove(x0, y0, x1, y1, width=1.4, depth=1.2):
    """Engraved seam between two panel sections."""
    px, py = x1 - x0, y1 - y0
    L2 = px * px + py * py
    t = np.clip(((xs / S - x0) * px + (ys / S - y0) * py) / L2, 0, 1)
    dx = xs / S - (x0 + t * px)
    dy = ys / S - (y0 + t * py)
    d = np.hypot(dx, dy)
    global height, edges
    height -= depth * S * np.exp(-(d / width) ** 2)
    edges = np.maximum(edges, np.exp(-d / 4.0) * 0.8)


screws = []


def screw(x, y, angle):
    screws.append((x * S, y * S, angle))


# ---- panel structure ------------------------------------------------------
# outer rim: the panel's folded edge
d_panel = rr(6, 6, 1228, 711, 14)
height += 3.0 * S * smoothstep(0, 8 * S, -d_panel)
edges = np.maximum(edges, np.exp(-np.abs(d_panel) / (5.0 * S)))

# section seams
groove(150, 92, 150, 338)
groove(30, 338, 150, 338)
groove(762, 92, 762, 338)
groove(30, 503, 1210, 503)
groove(904, 84, 904, 503)
groove(30, 84, 1210, 84)
groove(440, 503, 440, 690)
groove(770, 503, 770, 690)
groove(1074, 503, 1074, 690)

# CRT window: thick raised bezel, then a deep recess with the dark glass
d_crt = raise_rect(166, 96, 593, 228, 12, 5.0, 6)
# the bezel is bare gunmetal, not painted
gun = to_linear(np.array([64, 66, 60]) / 255.0)
m_crt = smoothstep(0.8 * S, -0.8 * S, d_crt)[..., None]
albedo[:] = albedo * (1 - m_crt) + gun * m_crt
gloss[:] = gloss * (1 - m_crt[..., 0]) + 0.35 * m_crt[..., 0]
paint[:] = np.minimum(paint, 1 - 0.6 * m_crt[..., 0])
recess(174, 104, 577, 212, 8, 7.0, 4, fill=dark_col * 0.6, fill_gloss=0.5)

# comb keys plate and bypass: a slightly darker inset
recess(44, 100, 90, 242, 6, 1.2, 2, fill=olive * 0.78)

# disperser block inset
recess(784, 132, 116, 202, 6, 1.2, 2, fill=olive * 0.82)

# knob row plate
recess(78, 340, 784, 158, 8, 1.0, 2.5, fill=olive * 0.86)

# modulation page: raised frame and the screen recess
raise_rect(212, 510, 216, 162, 8, 2.0, 3)
recess(216, 532, 208, 78, 5, 5.0, 3, fill=dark_col * 0.5, fill_gloss=0.4)

# LCD slot
raise_rect(774, 549, 188, 83, 8, 3.0, 4)
recess(778, 553, 180, 75, 4, 6.0, 3, fill=dark_col * 0.45, fill_gloss=0.45)

# launch button well with a hazard-striped frame painted around it
d_launch = recess(437, 499, 214, 173, 10, 5.0, 3, fill=dark_col * 0.7, fill_gloss=0.2)
hz = rr(427, 489, 234, 193, 14)
band = (hz < 0) & (d_launch > 0)
stripe = (((xs + ys) / (17.0 * S)) % 2.0) < 1.0
yellow = to_linear(np.array([196, 150, 22]) / 255.0)
black = to_linear(np.array([20, 20, 16]) / 255.0)
band_f = smoothstep(0.8 * S, -0.8 * S, hz) * smoothstep(-0.5 * S, 0.8 * S, d_launch)
stripe_col = np.where(stripe[..., None], yellow, black)
albedo[:] = albedo * (1 - band_f[..., None]) + stripe_col * band_f[..., None]
gloss[:] = np.where(band_f > 0.5, 0.2, gloss)
paint[:] = np.minimum(paint, 1 - 0.6 * band_f)

# tube housing: a dark recess behind the glass
d_tube_bay = recess(916, 86, 218, 374, 10, 4.0, 3, fill=dark_col * 0.9, fill_gloss=0.15)

# screws: panel corners, seams and bezels
for (x, y) in [(22, 22), (1218, 22), (22, 701), (1218, 701), (620, 22), (620, 701),
               (22, 361), (1218, 361),
               (1086, 688), (330, 688), (720, 688), (790, 688), (956, 688)]:
    screw(x, y, rng(int(x * 7 + y)).random() * np.pi)

# ---- surface texture ------------------------------------------------------
mottle = fractal_noise(H, W, 11, octaves=5, base=3)
fine = fractal_noise(H, W, 12, octaves=3, base=300, persistence=0.6)
albedo *= (0.82 + 0.30 * mottle)[..., None]
albedo *= (0.94 + 0.12 * fine * paint + 0.06 * (1 - paint))[..., None]
height += 0.25 * fine * paint

# paint chips: where wear noise is high, concentrated at edges and corners
wear = fractal_noise(H, W, 13, octaves=6, base=10, persistence=0.6)
edge_wear = np.clip(edges * 0.9 + 0.25 * smoothstep(0.6, 1, fractal_noise(H, W, 14, 4, 3)), 0, 1)
chip = smoothstep(0.84, 0.88, wear * (0.55 + 0.5 * edge_wear)) * paint
specks = 0.7 * smoothstep(0.93, 0.98, fractal_noise(H, W, 19, octaves=3, base=160)) \
    * smoothstep(0.5, 0.8, fractal_noise(H, W, 20, octaves=3, base=5)) * paint
chip = np.maximum(chip, specks)
bare = np.maximum(bare, chip)
height -= 0.6 * chip

# scratches: thin bright lines in bare metal
scr = Image.new("L", (W, H), 0)
dr = ImageDraw.Draw(scr)
r = rng(21)
for _ in range(160):
    x0, y0 = r.random() * W, (0.25 + 0.75 * r.random() ** 0.7) * H
    ang = r.normal(0.2, 0.7)
    length = (4 + r.exponential(18)) * S
    pts = []
    for k in range(6):
        t = k / 5
        pts.append((x0 + np.cos(ang + 0.1 * t) * length * t, y0 + np.sin(ang + 0.1 * t) * length * t))
    dr.line(pts, fill=int(30 + r.random() * 110), width=1)
scratches = blur(np.asarray(scr, np.float32) / 255.0, 0.6) * paint
bare = np.maximum(bare, scratches * 0.75)
height -= 0.3 * scratches

# faded and darkened patches: sun, cleaning, handling
patch = fractal_noise(H, W, 16, octaves=4, base=2.5)
faded = to_linear(np.array([112, 112, 84]) / 255.0)
fade_amt = (0.35 * smoothstep(0.55, 0.95, patch) * paint)[..., None]
albedo = albedo * (1 - fade_amt) + faded * (0.85 + 0.3 * mottle[..., None]) * fade_amt
albedo *= (1 - 0.18 * smoothstep(0.45, 0.05, patch) * paint)[..., None]

# handling marks: darker, glossier smudges where hands reach (knob row, keys, lower row)
hands = np.zeros((H, W), np.float32)
for (x, y, w, h) in [(80, 340, 780, 160), (40, 500, 1180, 180), (40, 100, 100, 240), (780, 130, 120, 200)]:
    hands = np.maximum(hands, smoothstep(0, 30 * S, -rr(x, y, w, h, 20)))
smudge = smoothstep(0.55, 0.85, fractal_noise(H, W, 17, octaves=5, base=14)) * hands * paint
albedo *= (1 - 0.22 * smudge)[..., None]
gloss = gloss + 0.12 * smudge

# faint vertical run-down streaks
streak_src = fractal_noise(H // 16, W, 18, octaves=4, base=60)
streaks = np.asarray(Image.fromarray(streak_src, "F").resize((W, H), Image.BICUBIC), np.float32)
albedo *= (1 - 0.10 * smoothstep(0.6, 1.0, streaks) * paint)[..., None]

# mix bare metal in
metal_tex = metal_col * (0.85 + 0.3 * fine)[..., None]
albedo = albedo * (1 - bare[..., None]) + metal_tex * bare[..., None]
gloss = gloss * (1 - bare) + 0.55 * bare

# grime: darkens recesses and edges, brownish
grime_n = fractal_noise(H, W, 15, octaves=5, base=6)
occl = np.clip(blur(height, 6 * S) - height, 0, None)
occl = np.clip(occl / (3.0 * S), 0, 1)
grime = np.clip(0.55 * occl + 0.35 * smoothstep(0.55, 0.95, grime_n) * (0.4 + edges), 0, 1)
brown = to_linear(np.array([48, 40, 26]) / 255.0)
albedo = albedo * (1 - 0.65 * grime[..., None]) + brown * (0.25 * grime[..., None])

# dust settles against the lower walls of recesses and in the seams
step = np.clip(np.roll(height, -3 * S, axis=0) - height, 0, None)
dust = np.clip(blur(step, 3 * S) / (1.5 * S), 0, 1) * (0.4 + 0.6 * grime_n)
dust_col = to_linear(np.array([128, 120, 96]) / 255.0)
albedo = albedo * (1 - 0.35 * dust[..., None]) + dust_col * (0.35 * dust[..., None])

# ---- screws -----------------------------------------------------------------
screw_mask = np.zeros((H, W), np.float32)
for sx, sy, ang in screws:
    R = 9.0 * S
    x0, x1 = int(sx - 2 * R), int(sx + 2 * R)
    y0, y1 = int(sy - 2 * R), int(sy + 2 * R)
    lx, ly = xs[y0:y1, x0:x1] - sx, ys[y0:y1, x0:x1] - sy
    rad = np.hypot(lx, ly)
    dome = np.sqrt(np.clip(1 - (rad / R) ** 2, 0, 1)) * 3.5 * S
    # countersink ring
    ring = np.exp(-((rad - R * 1.08) / (1.2 * S)) ** 2) * 1.5 * S
    ca, sa = np.cos(ang), np.sin(ang)
    u, v = lx * ca + ly * sa, -lx * sa + ly * ca
    slot = ((np.abs(v) < 1.4 * S) | (np.abs(u) < 1.4 * S)) & (rad < R * 0.78)
    inside = rad < R
    hgt = np.where(inside, dome - slot * 2.5 * S, -ring)
    height[y0:y1, x0:x1] = np.where(rad < R * 1.3, height[y0:y1, x0:x1] * (rad >= R) + hgt, height[y0:y1, x0:x1])
    m = smoothstep(R + 0.7, R - 0.7, rad)
    screw_mask[y0:y1, x0:x1] = np.maximum(screw_mask[y0:y1, x0:x1], m)
    steel = to_linear(np.array([128, 126, 118]) / 255.0) * (0.8 + 0.25 * fine[y0:y1, x0:x1])[..., None]
    steel = steel * (1 - 0.7 * slot[..., None])
    albedo[y0:y1, x0:x1] = albedo[y0:y1, x0:x1] * (1 - m[..., None]) + steel * m[..., None]
    gloss[y0:y1, x0:x1] = gloss[y0:y1, x0:x1] * (1 - m) + 0.6 * m

# ---- lighting ---------------------------------------------------------------
diff, spec, n = shade(height)
ao = 1 - 0.55 * np.clip((blur(height, 10 * S) - height) / (4.0 * S), 0, 1)
light = 0.22 + 1.12 * diff
spec_term = gloss * (spec ** 30) * 1.2 + gloss * 0.25 * (spec ** 12)
img = albedo * (light * ao)[..., None] + spec_term[..., None] * 0.6

# soft light fall-off across the panel (lamp above the upper left)
fall = 1.08 - 0.22 * np.hypot((xs / W - 0.3) * 1.2, (ys / H - 0.2))
img *= fall[..., None]

# ---- the tube ----------------------------------------------------------------
# rendered separately (pov/tube.pov) over layout (916, 86)-(1134, 460)
tube = Image.open(TUBE).convert("RGBA")
assert tube.size == (218 * S, 374 * S)
t = np.asarray(tube, np.float32) / 255.0
t_rgb, t_a = to_linear(t[..., :3]), t[..., 3:4]
tx, ty = 916 * S, 86 * S
# the glowing liquid lights the bay around the glass
glow_mask = np.zeros((H, W), np.float32)
glow_mask[125 * S:420 * S, 955 * S:1095 * S] = 1
spill = blur(glow_mask, 22 * S)
liquid = to_linear(np.array([176, 214, 64]) / 255.0)
img = img + (spill * 0.22)[..., None] * liquid
# contact shadow of the tube on the bay floor
sh = blur(np.pad(t[..., 3], ((0, 0), (0, 0))), 6 * S)
region = img[ty:ty + tube.size[1], tx:tx + tube.size[0]]
shadow = np.zeros_like(region[..., 0])
shadow[6 * S:, 4 * S:] = sh[:-6 * S, :-4 * S]
region *= (1 - 0.45 * shadow)[..., None]
region[:] = region * (1 - t_a) + t_rgb * t_a

# ---- finish -------------------------------------------------------------------
vignette = 1 - 0.18 * smoothstep(0.55, 1.2, np.hypot((xs / W - 0.5) * 1.6, (ys / H - 0.5) * 1.9))
img *= vignette[..., None]
grain = (rng(51).standard_normal((H, W)).astype(np.float32)) * 0.006
img = img + grain[..., None]

out = sys.argv[1]
save_rgb(img, out, quality=86)
