#!/usr/bin/env python3
"""Oracle of milling a straight cut into a zero relief: numpy stamps the
cutter profile (a polyline, x from the axis outwards, y the height above the
outer point) swept along the segment a -> b at depth z. The relief a cell
keeps is minus the depth profile(d) + z - max(profile) where that is above
0.0005 mm (d the cell's distance to the segment), else 0.

usage: path_stamp.py profile.raw rows columns dx dy x0 y0 ax ay bx by z want.raw caps.raw
profile.raw: 13-byte vector records; rows are written top row first (the
last row lies at y0). Writes the relief in mm (<f8) and a mask (u1) of the
cells within the cutter's reach of an end point.
"""
import sys
import numpy as np


def main():
    a = sys.argv[1:]
    rec = np.dtype([('kind', 'u1'), ('x', '<f4'), ('y', '<f4'), ('z', '<f4')])
    prof = np.fromfile(a[0], rec)
    rows, cols = int(a[1]), int(a[2])
    dx, dy, x0, y0, ax, ay, bx, by, z = map(float, a[3:12])
    px, py = prof['x'].astype(np.float64), prof['y'].astype(np.float64)
    reach = px[-1]
    r = np.arange(rows)[:, None]
    c = np.arange(cols)[None, :]
    x = x0 + c * dx + 0.0 * r
    y = y0 + (rows - 1 - r) * dy + 0.0 * c
    ex, ey = bx - ax, by - ay
    t = np.clip(((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey), 0.0, 1.0)
    d = np.hypot(x - (ax + t * ex), y - (ay + t * ey))
    depth = np.interp(d, px, py) + z - py.max()
    depth = np.where((d <= reach) & (depth > 0.0005), depth, 0.0)
    (-depth).astype('<f8').tofile(a[12])
    caps = (np.hypot(x - ax, y - ay) <= reach) | (np.hypot(x - bx, y - by) <= reach)
    caps.astype('u1').tofile(a[13])


main()
