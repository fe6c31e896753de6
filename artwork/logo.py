"""The maker's sphere logo: one white path (a disc cut by curved bands, even-odd
fill) under a clip rectangle, view box 0 0 3810 3811."""
import math
import sys

CX, CY, R = 1780.0, 2040.0, 1580.0


def circle(cx, cy, r):
    return (f"M{cx + r:.1f} {cy:.1f}A{r:.1f} {r:.1f} 0 1 0 {cx - r:.1f} {cy:.1f}"
            f"A{r:.1f} {r:.1f} 0 1 0 {cx + r:.1f} {cy:.1f}Z")


def band(y_mid, half, bulge):
    """A slit across the disc between two arcs that bow downwards like
    latitudes seen from slightly above; ends are clipped to the disc."""
    pts_top, pts_bot = [], []
    steps = 48
    for i in range(steps + 1):
        t = i / steps
        x = CX - R + 2 * R * t
        curve = bulge * math.sin(math.pi * t)
        pts_top.append((x, y_mid - half + curve))
        pts_bot.append((x, y_mid + half + curve * 1.04))
    def inside(p):
        return (p[0] - CX) ** 2 + (p[1] - CY) ** 2 < (R - 150) ** 2
    top = [p for p in pts_top if inside(p)]
    bot = [p for p in pts_bot if inside(p)]
    if not top or not bot:
        return ""
    path = "M" + " L".join(f"{x:.1f} {y:.1f}" for x, y in top)
    path += " L" + " L".join(f"{x:.1f} {y:.1f}" for x, y in reversed(bot)) + "Z"
    return path


d = circle(CX, CY, R)
for y, half, bulge in [(1020, 70, 240), (1560, 95, 330), (2160, 110, 360), (2760, 95, 300)]:
    d += band(y, half, bulge)
# a small moon on an orbit, joined to the same shape
d += circle(3330, 560, 300)

svg = f"""<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 3810 3811" width="3810" height="3811">
  <defs><clipPath id="clip"><rect x="0" y="0" width="3810" height="3811"/></clipPath></defs>
  <g clip-path="url(#clip)">
    <path fill="#fff" stroke="#fff" stroke-width="24" fill-rule="evenodd" d="{d}"/>
  </g>
</svg>
"""
open(sys.argv[1], "w").write(svg)
