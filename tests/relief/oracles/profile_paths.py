#!/usr/bin/env python3
"""Oracles of the flank and projection path helpers, each worked out on its
own with shapely and numpy.

  profile_paths.py offset LINE POINTS D OUT
      OUT: the largest distance of the points to shapely's parallel offset
      of the line (left side, distance D, mitred joins).
  profile_paths.py flank PROFILE PATH D OUT
      OUT: "count worst_gap lowest" - the number of path points, the
      largest |distance - D| over them to the profile run on level by D
      beyond its first and its right-most point (the outline the path is
      the offset of), and the least height of a path point above the
      profile at its x (over the profile's x range).
  profile_paths.py slope GRID ROWS COLS SX SY R ADD OUT
      OUT: the f32 grid (row after row) with the lift of a ball of radius R
      over its slope added (ADD 1) or subtracted: slopes by np.gradient
      (central differences inside, one-sided at the edges), lift
      R / cos(arctan s) - R.
LINE, POINTS, PROFILE, PATH: 13-byte vector records; GRID: f32 cells.
"""
import sys
import numpy as np
from shapely.geometry import LineString, Point

REC = np.dtype([('kind', 'u1'), ('x', '<f4'), ('y', '<f4'), ('z', '<f4')])


def points(name):
    r = np.fromfile(name, REC)
    return np.stack([r['x'].astype(np.float64), r['y'].astype(np.float64)], axis=1)


def main():
    a = sys.argv[1:]
    if a[0] == 'offset':
        line = LineString(points(a[1]))
        off = line.parallel_offset(float(a[3]), 'left', join_style=2, mitre_limit=1000.0)
        worst = max(off.distance(Point(p)) for p in points(a[2]))
        open(a[4], 'w').write('%.9g\n' % worst)
    elif a[0] == 'flank':
        prof = points(a[1])
        path = points(a[2])
        d = float(a[3])
        right = prof[np.argmax(prof[:, 0])]
        line = LineString([(prof[0, 0] - d, prof[0, 1])] + [tuple(p) for p in prof] +
                          [(right[0] + d, right[1])])
        gaps = [abs(line.distance(Point(p)) - d) for p in path]
        inside = (path[:, 0] >= prof[:, 0].min()) & (path[:, 0] <= prof[:, 0].max())
        order = np.argsort(prof[:, 0])
        under = np.interp(path[inside, 0], prof[order, 0], prof[order, 1])
        lowest = float(np.min(path[inside, 1] - under)) if inside.any() else 0.0
        open(a[4], 'w').write('%d %.9g %.9g\n' % (len(path), max(gaps) if gaps else 0.0, lowest))
    elif a[0] == 'slope':
        rows, cols = int(a[2]), int(a[3])
        sx, sy, r = float(a[4]), float(a[5]), float(a[6])
        g = np.fromfile(a[1], '<f4').astype(np.float64).reshape(rows, cols)
        gy = np.gradient(g, sy, axis=0) if rows > 1 else np.zeros_like(g)
        gx = np.gradient(g, sx, axis=1) if cols > 1 else np.zeros_like(g)
        lift = r / np.cos(np.arctan(np.hypot(gx, gy))) - r
        out = g + lift if a[7] == '1' else g - lift
        out.astype('<f4').tofile(a[8])
    else:
        sys.exit('unknown oracle ' + a[0])


main()
