#!/usr/bin/env python3
"""Oracle of the simulation worker: numpy stamps a cutter profile (a
polyline, x from the axis outwards, y the height above the outer point) at
the tool positions of a batch of path records and keeps, per cell, the
deepest cut of the tool at the positions within its reach. A cut is
profile(d) + z - max(profile) where that is above 0.0005 mm. Positions: a
move (kind 11) with z above 0 before the cut that leaves it; along a cut
whose z changes Trunc(length / step) + 1 equal steps (the start left out);
a level cut is swept whole (distance to the segment).

usage: sim_stamp.py profile.raw batch.raw rows columns dx dy x0 y0 step want.raw
Rows of want.raw (<f8, mm, 0 where nothing is cut) are written top row
first; the last row lies at y0.
"""
import sys
import numpy as np

REC = np.dtype([('kind', 'u1'), ('x', '<f4'), ('y', '<f4'), ('z', '<f4')])


def main():
    a = sys.argv[1:]
    prof = np.fromfile(a[0], REC)
    batch = np.fromfile(a[1], REC)
    rows, cols = int(a[2]), int(a[3])
    dx, dy, x0, y0, step = map(float, a[4:9])
    px, py = prof['x'].astype(np.float64), prof['y'].astype(np.float64)
    reach, top = px[-1], py.max()
    r = np.arange(rows)[:, None]
    c = np.arange(cols)[None, :]
    x = x0 + c * dx + 0.0 * r
    y = y0 + (rows - 1 - r) * dy + 0.0 * c
    cut = np.zeros((rows, cols))

    def stamp(d, z):
        depth = np.interp(d, px, py) + z - top
        return np.where((d <= reach) & (depth > 0.0005), depth, 0.0)

    def point(qx, qy, z):
        np.maximum(cut, stamp(np.hypot(x - qx, y - qy), z), out=cut)

    prev = None
    for rec in batch:
        k = int(rec['kind'])
        if k in (10, 12):
            if prev is not None:
                if int(prev['kind']) == 11 and prev['z'] > 0:
                    point(float(prev['x']), float(prev['y']), float(prev['z']))
                ax, ay, az = float(prev['x']), float(prev['y']), float(prev['z'])
                bx, by, bz = float(rec['x']), float(rec['y']), float(rec['z'])
                if rec['z'] != prev['z']:
                    length = np.hypot(bx - ax, by - ay)
                    n = int(np.trunc(length / step)) + 1
                    for j in range(1, n + 1):
                        t = j / n
                        point(ax + t * (bx - ax), ay + t * (by - ay), az + t * (bz - az))
                else:
                    ex, ey = bx - ax, by - ay
                    ll = ex * ex + ey * ey
                    if ll > 0:
                        t = np.clip(((x - ax) * ex + (y - ay) * ey) / ll, 0.0, 1.0)
                    else:
                        t = 0.0 * x
                    d = np.hypot(x - (ax + t * ex), y - (ay + t * ey))
                    np.maximum(cut, stamp(d, az), out=cut)
            prev = rec
        elif k in (11, 13, 27):
            prev = rec
    cut.astype('<f8').tofile(a[9])


main()
