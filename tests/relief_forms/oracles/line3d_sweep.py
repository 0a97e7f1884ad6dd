#!/usr/bin/env python3
"""numpy model of the 3D line's sweep of a profile along point runs.

usage: line3d_sweep.py "rows cols dx dy dz x0 y0" "L step end" profile.raw
       "endType variant" records.txt out.raw

profile.raw holds the 2000 float32 samples (sample k the height at k step).
records.txt: one record a line, "kind x y z" (11 a move, 12 a point).
Every run is a move followed by points. With round ends (1) a point stamp
lies at the first point of each run and at the end of every swept segment;
a segment not longer than dx is not swept, its end gets a stamp with the
higher of the two z (round ends only). A point stamp gives every cell
within L of the point the sample at trunc(d / step); a segment sweep gives
the cells whose foot lies on the segment, no further than L from it, the
profile interpolated linearly at that distance (the end height from L on)
with z interpolated along the segment. The height is by the variant:
1 profile + z - M (M the highest sample), 2 profile x z, else profile + z;
written as round(g / dz) (ties to even, within -32766..32767) where g is
above 0.0005 and the value is larger than the cell's. Output int16, bottom
row first; unset cells -32767.
"""
import sys

import numpy as np

UNSET = -32767


def main():
    rows, cols, dx, dy, dz, x0, y0 = [float(v) for v in sys.argv[1].split()]
    rows, cols = int(rows), int(cols)
    L, step, end = [float(v) for v in sys.argv[2].split()]
    prof = np.fromfile(sys.argv[3], dtype=np.float32).astype(np.float64)
    end_type, variant = [int(v) for v in sys.argv[4].split()]
    recs = [tuple(float(t) for t in line.split()) for line in open(sys.argv[5]) if line.strip()]
    top = float(np.float32(prof.max()))
    X = x0 + np.arange(cols)[None, :] * dx + np.zeros((rows, 1))
    Y = y0 + np.arange(rows)[:, None] * dy + np.zeros((1, cols))
    best = np.full((rows, cols), -np.inf)

    def height(p, z):
        if variant == 1:
            return p + z - top
        if variant == 2:
            return p * z
        return p + z

    def keep(mask, g):
        ok = mask & (g > 0.0005)
        best[ok] = np.maximum(best[ok], g[ok])

    def point(px, py, z):
        d = np.hypot(X - px, Y - py)
        k = np.clip(np.floor(d / step).astype(np.int64), 0, 1999)
        keep(d <= L, height(prof[k], z))

    def segment(ax, ay, az, bx, by, bz):
        ux, uy = bx - ax, by - ay
        l2 = ux * ux + uy * uy
        t = ((X - ax) * ux + (Y - ay) * uy) / l2
        across = np.abs((X - ax) * uy - (Y - ay) * ux) / np.sqrt(l2)
        u = across / step
        k = np.clip(np.floor(u).astype(np.int64), 0, 1998)
        w = np.clip(u - k, 0, 1)
        p = prof[k] * (1 - w) + prof[k + 1] * w
        p = np.where(across >= L, end, p)
        keep((t >= 0) & (t <= 1) & (across <= L), height(p, az + t * (bz - az)))

    prev = None
    for kind, x, y, z in recs:
        if kind == 11:
            prev = (11, x, y, z)
            continue
        if prev is None:
            continue
        if prev[0] == 11:
            if end_type == 1:
                point(x, y, z)
        elif np.hypot(x - prev[1], y - prev[2]) <= dx:
            if end_type == 1:
                point(x, y, max(prev[3], z))
        else:
            segment(prev[1], prev[2], prev[3], x, y, z)
            if end_type == 1:
                point(x, y, z)
        prev = (12, x, y, z)

    out = np.full((rows, cols), UNSET, dtype=np.int64)
    setm = np.isfinite(best)
    out[setm] = np.clip(np.round(best[setm] / dz), -32766, 32767).astype(np.int64)
    out.astype(np.int16).tofile(sys.argv[6])


if __name__ == "__main__":
    main()
