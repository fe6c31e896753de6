"""Shared helpers for the texture and compositing scripts: seeded noise,
signed distances, height-field shading and image conversion."""
import numpy as np
from PIL import Image, ImageFilter


def rng(seed):
    return np.random.default_rng(seed)


def fractal_noise(h, w, seed, octaves=6, base=4, persistence=0.55):
    """Smooth value noise in 0..1 built from bicubically enlarged random grids."""
    r = rng(seed)
    out = np.zeros((h, w), np.float32)
    amp, total = 1.0, 0.0
    cells = base
    for _ in range(octaves):
        gh = max(2, int(cells * h / max(h, w)) + 2)
        gw = max(2, int(cells * w / max(h, w)) + 2)
        grid = r.random((gh, gw)).astype(np.float32)
        img = Image.fromarray(grid, mode="F").resize((w, h), Image.BICUBIC)
        out += amp * np.asarray(img, np.float32)
        total += amp
        amp *= persistence
        cells *= 2
    out /= total
    lo, hi = np.percentile(out, 1), np.percentile(out, 99)
    return np.clip((out - lo) / (hi - lo), 0, 1)


def _box(a, r, axis):
    """Running mean of width 2r+1 along one axis, edges clamped."""
    pad = [(0, 0)] * a.ndim
    pad[axis] = (r + 1, r)
    c = np.cumsum(np.pad(a, pad, mode="edge"), axis=axis, dtype=np.float64)
    n = a.shape[axis]
    hi = np.take(c, np.arange(2 * r + 1, 2 * r + 1 + n), axis=axis)
    lo = np.take(c, np.arange(0, n), axis=axis)
    return ((hi - lo) / (2 * r + 1)).astype(np.float32)


def blur(a, radius):
    """Approximate Gaussian blur (three box passes) of a float array."""
    if radius <= 0:
        return a
    r = max(1, int(round(radius * 0.9)))
    out = a.astype(np.float32)
    for _ in range(3):
        out = _box(_box(out, r, 0), r, 1)
    return out


def grid(h, w):
    ys, xs = np.mgrid[0:h, 0:w].astype(np.float32)
    return xs + 0.5, ys + 0.5


def sd_round_rect(xs, ys, x, y, w, h, r):
    """Signed distance to a rounded rectangle (negative inside)."""
    cx, cy = x + w / 2, y + h / 2
    qx = np.abs(xs - cx) - (w / 2 - r)
    qy = np.abs(ys - cy) - (h / 2 - r)
    outside = np.hypot(np.maximum(qx, 0), np.maximum(qy, 0))
    inside = np.minimum(np.maximum(qx, qy), 0)
    return outside + inside - r


def smoothstep(e0, e1, x):
    t = np.clip((x - e0) / (e1 - e0), 0, 1)
    return t * t * (3 - 2 * t)


def normals(height):
    gy, gx = np.gradient(height)
    n = np.stack([-gx, -gy, np.ones_like(height)], -1)
    return n / np.linalg.norm(n, axis=-1, keepdims=True)


def shade(height, light=(-0.45, -0.55, 0.70)):
    l = np.array(light, np.float32)
    l /= np.linalg.norm(l)
    n = normals(height)
    diff = np.clip((n * l).sum(-1), 0, 1)
    # Phong: mirror the light about the normal, compare with a viewer in front
    ndl = (n * l).sum(-1, keepdims=True)
    r = 2 * ndl * n - l
    spec = np.clip(r[..., 2], 0, 1)
    return diff, spec, n


def to_srgb(lin):
    lin = np.clip(lin, 0, 1)
    return np.where(lin <= 0.0031308, lin * 12.92, 1.055 * np.power(lin, 1 / 2.4) - 0.055)


def to_linear(s):
    s = np.asarray(s, np.float32)
    return np.where(s <= 0.04045, s / 12.92, np.power((s + 0.055) / 1.055, 2.4))


def save_rgb(lin_rgb, path, quality=None):
    arr = (to_srgb(lin_rgb) * 255 + 0.5).astype(np.uint8)
    img = Image.fromarray(arr, "RGB")
    if quality is None:
        img.save(path, optimize=True)
    else:
        img.save(path, quality=quality, optimize=True, progressive=False, subsampling=0)
    return img
