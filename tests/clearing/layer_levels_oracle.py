"""Checks the levels of a hemisphere cleared by traced layer contours and
draws them over the relief.

Usage: layer_levels_oracle.py HEIGHTS ROWS COLUMNS DX DY RADIUS CX CY RECORDS PNG DEPTH:CUT...
HEIGHTS: the relief's heights as little-endian int16, row by row, top row
first (row j at y = (ROWS-1-j)*DY, column i at x = i*DX). RECORDS: 13-byte
records (kind, x, y, value); kind 11 opens a contour, kind 12 is a point at
depth value. Per level with points prints
  level DEPTH points N hausdorff H
where H is the Hausdorff distance from the level's contours to the
hemisphere's section circle at the level's cut height. Writes the PNG.
"""
import struct
import sys

import numpy as np
from PIL import Image, ImageDraw
from shapely.geometry import LineString, MultiLineString, Point

SCALE = 6


def main():
    heights_name = sys.argv[1]
    rows, cols = int(sys.argv[2]), int(sys.argv[3])
    dx, dy, radius, cx, cy = (float(v) for v in sys.argv[4:9])
    rec_name, png_name = sys.argv[9], sys.argv[10]
    levels = [tuple(float(v) for v in a.split(":")) for a in sys.argv[11:]]

    h = np.frombuffer(open(heights_name, "rb").read(), dtype="<i2").reshape(rows, cols).astype(float)
    data = open(rec_name, "rb").read()
    contours, cur = [], None
    for k in range(len(data) // 13):
        kind, x, y, v = struct.unpack_from("<Bfff", data, 13 * k)
        if kind == 11:
            cur = []
            contours.append(cur)
        elif kind == 12 and cur is not None:
            cur.append((x, y, v))

    for depth, cut in levels:
        pieces = [[(x, y) for x, y, v in c if abs(v - depth) < 1e-4] for c in contours]
        pieces = [p for p in pieces if len(p) >= 2]
        if not pieces:
            continue
        r = np.sqrt(max(radius * radius - cut * cut, 0.0))
        # As a line string: this shapely's Hausdorff distance misreads rings.
        section = LineString(Point(cx, cy).buffer(r, 256).exterior.coords) if r > 0 else Point(cx, cy)
        hd = MultiLineString([LineString(p) for p in pieces]).hausdorff_distance(section)
        print(f"level {depth:.4f} points {sum(len(p) for p in pieces)} hausdorff {hd:.6f}")

    grey = (255 * h / max(h.max(), 1)).astype(np.uint8)
    img = Image.fromarray(grey, "L").resize((cols * SCALE, rows * SCALE), Image.NEAREST).convert("RGB")
    draw = ImageDraw.Draw(img)
    deepest = max((d for d, _ in levels), default=1.0) or 1.0

    def pixel(x, y):
        return ((x / dx + 0.5) * SCALE, (rows - 1 - y / dy + 0.5) * SCALE)

    for c in contours:
        for (x1, y1, v1), (x2, y2, _) in zip(c, c[1:]):
            t = min(max(v1 / deepest, 0.0), 1.0)
            draw.line([pixel(x1, y1), pixel(x2, y2)], fill=(int(255 * (1 - t)), 64, int(255 * t)), width=2)
    img.save(png_name)


if __name__ == "__main__":
    main()
