#!/usr/bin/env python3
"""Models of the guide-curve surface and of one hammer blow.

The relief argument is the int16 heights of a relief file in file order
(top row first); the grid "rows cols dx dy dz x0 y0": cell (row r, column
c) lies at x = c dx + x0, y = (rows - 1 - r) dy + y0, height h dz.

usage:
  guide_hammer.py ridge relief.raw "grid" ya yb xa xb profile.txt f base tol
      Two guide curves along y = ya (curve 1) and y = yb (curve 2) from x =
      xa to xb. Every cell 2 mm inside the ends and strictly between the
      curves holds profile(u) f + base, u = (y - ya) / (yb - ya) W (W the
      profile's width, profile.txt lines "x height", linear between the
      points), within tol.
  guide_hammer.py apex relief.raw "grid" ya yb xa xb centre.txt tol
      The same two curves with a centre curve (centre.txt lines "x y"):
      in every column 1 mm away from the ends of the curves and of the
      centre curve, the ridge (the mean y of the column's highest cells)
      lies where the centre curve crosses the column (shapely), or in the
      middle of the gap where it does not, within tol. Prints the counts
      of both kinds of columns.
  guide_hammer.py ellipse relief.raw "grid" cx cy rx ry
      The cells above 0 are the ellipse (shapely) within one cell: every
      cell inside the ellipse shrunk by a cell diagonal is set, none
      outside it grown by one.
"""
import sys

import numpy as np
from shapely import affinity
from shapely.geometry import LineString, Point


def load(raw, grid):
    rows, cols, dx, dy, dz, x0, y0 = (float(v) for v in grid.split())
    rows, cols = int(rows), int(cols)
    h = np.fromfile(raw, dtype="<i2").reshape(rows, cols).astype(np.float64)
    xs = np.arange(cols) * dx + x0
    ys = (rows - 1 - np.arange(rows)) * dy + y0
    return h, xs, ys, dx, dy, dz


def ridge(args):
    raw, grid, ya, yb, xa, xb, prof, f, base, tol = args
    h, xs, ys, dx, dy, dz = load(raw, grid)
    ya, yb, xa, xb, f, base, tol = map(float, (ya, yb, xa, xb, f, base, tol))
    pts = np.loadtxt(prof, ndmin=2)
    W = pts[-1, 0] - pts[0, 0]
    worst, checked = 0.0, 0
    for r, y in enumerate(ys):
        if not (min(ya, yb) < y < max(ya, yb)):
            continue
        u = (y - ya) / (yb - ya) * W + pts[0, 0]
        want = np.interp(u, pts[:, 0], pts[:, 1]) * f + base
        sel = (xs > xa + 2) & (xs < xb - 2)
        err = np.abs(h[r, sel] * dz - want)
        worst = max(worst, float(err.max()))
        checked += int(sel.sum())
    print("checked", checked, "worst", worst)
    return 0 if checked > 0 and worst <= tol else 1


def apex(args):
    raw, grid, ya, yb, xa, xb, centre, tol = args
    h, xs, ys, dx, dy, dz = load(raw, grid)
    ya, yb, xa, xb, tol = map(float, (ya, yb, xa, xb, tol))
    c = np.loadtxt(centre, ndmin=2)
    line = LineString(c)
    cx0, cx1 = c[:, 0].min(), c[:, 0].max()
    on = off = bad = 0
    for k, x in enumerate(xs):
        if x < xa + 1 or x > xb - 1 or abs(x - cx0) < 1 or abs(x - cx1) < 1:
            continue
        col = h[:, k]
        top = col.max()
        got = float(ys[col == top].mean())
        hit = line.intersection(LineString([(x, ya), (x, yb)]))
        if hit.is_empty:
            want = (ya + yb) / 2
            off += 1
        else:
            want = hit.representative_point().y
            on += 1
        if abs(got - want) > tol:
            bad += 1
            print("column", x, "ridge", got, "expected", want)
    print("on", on, "off", off, "bad", bad)
    return 0 if bad == 0 and on > 0 and off > 0 else 1


def ellipse(args):
    raw, grid, cx, cy, rx, ry = args
    h, xs, ys, dx, dy, dz = load(raw, grid)
    cx, cy, rx, ry = map(float, (cx, cy, rx, ry))
    e = affinity.scale(Point(0, 0).buffer(1.0, resolution=256), rx, ry).buffer(0)
    e = affinity.translate(e, cx, cy)
    d = float(np.hypot(dx, dy))
    inner, outer = e.buffer(-d), e.buffer(d)
    missing = extra = 0
    for r, y in enumerate(ys):
        for k, x in enumerate(xs):
            p = Point(x, y)
            if inner.contains(p) and h[r, k] <= 0:
                missing += 1
            if not outer.contains(p) and h[r, k] > 0:
                extra += 1
    print("missing", missing, "extra", extra)
    return 0 if missing == 0 and extra == 0 else 1


if __name__ == "__main__":
    sys.exit({"ridge": ridge, "apex": apex, "ellipse": ellipse}[sys.argv[1]](sys.argv[2:]))
