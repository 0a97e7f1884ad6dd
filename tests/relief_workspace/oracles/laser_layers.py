#!/usr/bin/env python3
"""Oracle of the laser layers: the feed moves of a program (rs274's
canonical calls) against the relief they were cut from.

usage: laser_layers.py relief.raw rows columns dx dy dz spacing calls.txt

relief.raw: rows x columns little-endian i16, the top row first, x = c dx,
y = (rows - 1 - r) dy, heights in program Z with the relief's top at 0.
Every STRAIGHT_FEED segment at depth d (its Z) is sampled each 0.02 mm; a
sample lies over material when the relief under it (the highest of the
grid points within half a step, a point on a cell edge belonging to both
cells) is at least -d - dz. For every depth the section (grid points at or
above -d, and two z steps above the floor) is compared with the feed segments of that depth (shapely): the
share of section points within spacing / 2 of a segment. Prints
"samples off layers worst_share", off the samples not over material,
layers the depths seen, worst_share the smallest share over the layers.
"""
import re
import sys

import numpy as np
from shapely.geometry import MultiLineString, MultiPoint
from shapely.ops import unary_union
from shapely.prepared import prep

NUM = r'(-?[0-9.]+(?:e-?[0-9]+)?)'
MOVE = re.compile(r'(STRAIGHT_TRAVERSE|STRAIGHT_FEED)\(\s*' + NUM + r',\s*' + NUM + r',\s*' + NUM)


def main():
    a = sys.argv[1:]
    if len(a) != 8:
        raise SystemExit(__doc__)
    rows, cols = int(a[1]), int(a[2])
    dx, dy, dz, spacing = map(float, a[3:7])
    relief = np.fromfile(a[0], '<i2').reshape(rows, cols).astype(np.float64) * dz
    text = open(a[7], encoding='latin-1').read()
    pos, segs = None, {}
    for m in MOVE.finditer(text):
        p = (float(m.group(2)), float(m.group(3)), float(m.group(4)))
        if m.group(1) == 'STRAIGHT_FEED' and pos is not None and abs(p[2] - pos[2]) < 1e-6 and p[2] < -1e-6:
            segs.setdefault(round(-p[2], 4), []).append((pos[:2], p[:2]))
        pos = p
    off = 0
    worst = 1.0
    for d, lines in segs.items():
        for (x0, y0), (x1, y1) in lines:
            n = max(1, int(np.ceil(np.hypot(x1 - x0, y1 - y0) / 0.02)))
            t = np.linspace(0.0, 1.0, n + 1)
            xs, ys = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
            best = np.full(xs.shape, -np.inf)
            for ex in (-1e-4, 1e-4):
                for ey in (-1e-4, 1e-4):
                    c = np.clip(np.rint((xs + ex) / dx).astype(int), 0, cols - 1)
                    r = np.clip(rows - 1 - np.rint((ys + ey) / dy).astype(int), 0, rows - 1)
                    best = np.maximum(best, relief[r, c])
            off += int(np.count_nonzero(best < -d - dz - 1e-9))
        # The floor itself is no section: the slicer cuts at least two z
        # steps above the lowest height.
        rr, cc = np.nonzero(relief >= max(-d, relief.min() + 2 * dz) - 1e-9)
        if len(rr) == 0:
            continue
        cover = prep(unary_union(MultiLineString([list(s) for s in lines]).buffer(spacing / 2 + 1e-6)))
        pts = MultiPoint(list(zip(cc * dx, (rows - 1 - rr) * dy)))
        inside = sum(1 for p in pts.geoms if cover.contains(p))
        worst = min(worst, inside / len(rr))
    print(off, len(segs), "%.4f" % worst)


if __name__ == "__main__":
    main()
