"""Packs the rendered specimen frames into the frame container.

Layout (little-endian): "QCFR", version 2, frame count, loop length in ms,
margin in 1/360 of the specimen's width, then one 16-byte entry per frame
(colour offset, colour size, mask offset, mask size), then each frame's
baseline JPEG (colour premultiplied by the mask) followed by its 8-bit grey
PNG mask, frame after frame, no gaps.

usage: pack_frames.py out.bin frame0.png frame1.png ..."""
import io
import struct
import sys

import numpy as np
from PIL import Image

LOOP_MS = 5950
MARGIN_UNITS = 12
WIDTH, HEIGHT = 288, 514
JPEG_QUALITY = 78


def encode(path):
    img = Image.open(path).convert("RGBA")
    assert img.size == (WIDTH, HEIGHT), (path, img.size)
    a = np.asarray(img, np.float32)
    alpha = a[..., 3:4] / 255.0
    premul = np.clip(a[..., :3] * alpha + 0.5, 0, 255).astype(np.uint8)
    mask = a[..., 3].astype(np.uint8)

    jb = io.BytesIO()
    Image.fromarray(premul, "RGB").save(jb, "JPEG", quality=JPEG_QUALITY,
                                        progressive=False, optimize=True, subsampling=2)
    mb = io.BytesIO()
    Image.fromarray(mask, "L").save(mb, "PNG", optimize=True)
    return jb.getvalue(), mb.getvalue()


def main():
    out, frames = sys.argv[1], sys.argv[2:]
    blobs = [encode(p) for p in frames]
    n = len(blobs)
    header = b"QCFR" + struct.pack("<IiII", 2, n, LOOP_MS, MARGIN_UNITS)
    offset = len(header) + 16 * n
    table, data = [], []
    for colour, mask in blobs:
        table.append(struct.pack("<IIII", offset, len(colour), offset + len(colour), len(mask)))
        offset += len(colour) + len(mask)
        data += [colour, mask]
    with open(out, "wb") as f:
        f.write(header)
        f.write(b"".join(table))
        f.write(b"".join(data))
    print(f"{out}: {n} frames, {offset} bytes")


if __name__ == "__main__":
    main()
