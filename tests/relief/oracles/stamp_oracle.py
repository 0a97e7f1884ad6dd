#!/usr/bin/env python3
"""Oracles of the stamp flank depth curve and the stamp depths, worked out
on their own with shapely and numpy.

  stamp_oracle.py envelope PROFILE CURVE R STEP OUT
      CURVE holds a move and one record per tool position, y turned into
      (top + R) - y (top: the profile's highest y). OUT: "count worst" - the
      number of positions and the largest gap between a position's centre
      height and the upper envelope of the profile (run on level beyond
      its ends) buffered by R at that x, less STEP (0 or below: within the
      step).
  stamp_oracle.py depths CONTOURS OUTPUT CURVE STEP OUT
      OUT: "count worst" - the number of points (kind 12) of OUTPUT and the
      largest excess of |z - curve(d)| over slope x STEP / sqrt 2 + 0.0005
      plus the curve's own sample step x slope (contour points lie at most
      STEP apart in x and in y, so up to STEP sqrt 2 apart on a slanted
      segment), d the distance of the point to
      the nearest contour line (shapely), curve(d) the curve's polyline
      (its last height beyond its end).
  stamp_oracle.py extent Q2R OUT
      OUT: "minx miny maxx maxy" - shapely's bounds of the contours of a
      9-byte contour file.
PROFILE, CURVE, CONTOURS, OUTPUT: 13-byte vector records.
"""
import sys
import numpy as np
from shapely.geometry import LineString, MultiLineString, Point

Q2R = np.dtype([('kind', 'u1'), ('x', '<f4'), ('y', '<f4')])
REC = np.dtype([('kind', 'u1'), ('x', '<f4'), ('y', '<f4'), ('z', '<f4')])


def records(name):
    return np.fromfile(name, REC)


def contours(r):
    lines, cur = [], []
    for k, x, y in zip(r['kind'], r['x'].astype(float), r['y'].astype(float)):
        if k == 11:
            if len(cur) > 1:
                lines.append(cur)
            cur = [(x, y)]
        elif k in (10, 12):
            cur.append((x, y))
    if len(cur) > 1:
        lines.append(cur)
    return MultiLineString(lines)


def envelope(a):
    prof = records(a[0])
    curve = records(a[1])
    r, step = float(a[2]), float(a[3])
    px, py = prof['x'].astype(float), prof['y'].astype(float)
    top = py.max()
    right = int(np.argmax(px))
    line = LineString([(px[0] - 4 * r, py[0])] + list(zip(px, py)) + [(px[right] + 4 * r, py[right])])
    body = line.buffer(r, 64)
    worst = -1e9
    pos = curve[1:]
    for x, yy in zip(pos['x'].astype(float), pos['y'].astype(float)):
        cy = top + r - yy
        cut = body.intersection(LineString([(x, py.min() - 10 * r - 10), (x, top + 10 * r + 10)]))
        ys = [c[1] for c in cut.coords] if hasattr(cut, 'coords') else [c[1] for g in cut.geoms for c in g.coords]
        worst = max(worst, abs(cy - max(ys)) - step)
    return '%d %.9g\n' % (len(pos), worst)


def depths(a):
    shape = contours(records(a[0]))
    out = records(a[1])
    curve = records(a[2])
    step = float(a[3])
    cx, cy = curve['x'].astype(float), curve['y'].astype(float)
    slope = float(np.max(np.abs(np.diff(cy) / np.maximum(np.diff(cx), 1e-9)))) if len(cx) > 1 else 0.0
    sample = cx[-1] / 1999.0
    tol = slope * (step / np.sqrt(2) + sample) + 0.0005
    pts = out[out['kind'] == 12]
    worst = -1e9
    for x, y, z in zip(pts['x'].astype(float), pts['y'].astype(float), pts['z'].astype(float)):
        d = shape.distance(Point(x, y))
        want = float(np.interp(d, cx, cy)) if d < cx[-1] else cy[-1]
        worst = max(worst, abs(z - want) - tol)
    return '%d %.9g\n' % (len(pts), worst)


def main():
    a = sys.argv[1:]
    if a[0] == 'extent':
        b = contours(np.fromfile(a[1], Q2R)).bounds
        open(a[2], 'w').write('%.9g %.9g %.9g %.9g\n' % b)
        return
    text = envelope(a[1:5]) if a[0] == 'envelope' else depths(a[1:5])
    open(a[5], 'w').write(text)


if __name__ == '__main__':
    main()
