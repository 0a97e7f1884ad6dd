"""Compares traced contours of a 1-bit raster with skimage's find_contours.

Usage: raster_trace_oracle.py MASK RECORDS X0 Y0 DX DY
MASK holds one line of '0'/'1' per raster row (top row first); pixel (i, j)
stands at x = X0 + i*DX, y = Y0 + (rows-1-j)*DY. RECORDS is a file of 13-byte
vector records (kind, x, y, value). Prints:
  hausdorff H traced N reference M open K orientation ok|bad
"""
import struct
import sys

import numpy as np
from shapely.geometry import LinearRing, LineString, MultiLineString, Point, Polygon
from skimage.measure import find_contours


def main():
    mask_name, rec_name = sys.argv[1], sys.argv[2]
    x0, y0, dx, dy = (float(v) for v in sys.argv[3:7])
    rows = [line.strip() for line in open(mask_name) if line.strip()]
    grid = np.array([[c == "1" for c in r] for r in rows], dtype=float)
    nrows = grid.shape[0]
    # A white frame so that shapes on the raster's border close.
    padded = np.pad(grid, 1)
    reference = []
    for c in find_contours(padded, 0.5):
        pts = [(x0 + (col - 1) * dx, y0 + (nrows - 1 - (row - 1)) * dy) for row, col in c]
        reference.append(LineString(pts))

    data = open(rec_name, "rb").read()
    rings, cur = [], []
    for k in range(len(data) // 13):
        kind, x, y, _ = struct.unpack_from("<Bfff", data, 13 * k)
        if kind == 11:
            if cur:
                rings.append(cur)
            cur = [(x, y)]
        elif kind in (10, 12):
            cur.append((x, y))
    if cur:
        rings.append(cur)

    opened = sum(1 for r in rings if np.hypot(r[0][0] - r[-1][0], r[0][1] - r[-1][1]) > 1e-3)
    traced = [LineString(r) for r in rings if len(r) >= 2]
    if not traced or not reference:
        h = float("inf") if traced or reference else 0.0
    else:
        h = MultiLineString(traced).hausdorff_distance(MultiLineString(reference))

    # Outer contours turn one way, holes (inside an odd number of others)
    # the other way.
    closed = [r for r in rings if len(r) >= 4]
    polys = [Polygon(r) for r in closed]
    signs = set()
    for i, r in enumerate(closed):
        inside = sum(1 for j, q in enumerate(polys)
                     if j != i and q.area > polys[i].area and q.contains(Point(r[0])))
        signs.add(LinearRing(r).is_ccw != (inside % 2 == 1))
    orientation = "ok" if len(signs) <= 1 else "bad"
    print(f"hausdorff {h:.6f} traced {len(rings)} reference {len(reference)} open {opened} orientation {orientation}")


if __name__ == "__main__":
    main()
