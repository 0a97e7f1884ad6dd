#!/usr/bin/env python3
"""Holds the pixels a track painter left against shapely's buffer of the
path, rasterised at the view's scale.

usage: track_buffer.py IN OUT
IN:  cases one after the other, each:
     line 1 "scale left bottom originx originy radius";
     line 2 the path as "x y x y ..." (world mm);
     line 3 "x0 y0 x1 y1": the pixel rectangle that was examined;
     then one line per pixel row y0..y1 of '0'/'1' (painted) characters.
OUT: per case one line "missing extra where": the pixels more than one
     pixel inside the buffer that are not painted, those more than one
     pixel outside it that are, and up to three of each as x,y.
"""
import sys

import numpy
from shapely import vectorized
from shapely.geometry import LineString


def verdict(lines, at):
    scale, left, bottom, ox, oy, radius = (float(t) for t in lines[at].split())
    v = [float(t) for t in lines[at + 1].split()]
    path = LineString(list(zip(v[0::2], v[1::2])))
    x0, y0, x1, y1 = (int(t) for t in lines[at + 2].split())
    rows = lines[at + 3: at + 3 + y1 - y0 + 1]
    painted = numpy.array([[c == "1" for c in row[: x1 - x0 + 1]] for row in rows])
    px, py = numpy.meshgrid(numpy.arange(x0, x1 + 1), numpy.arange(y0, y1 + 1))
    wx = (px - left) / scale + ox
    wy = (bottom - py) / scale + oy
    pixel = 1.0 / scale
    inner = vectorized.contains(path.buffer(radius - pixel, 64), wx, wy)
    outer = vectorized.contains(path.buffer(radius + pixel, 64), wx, wy)
    missing = inner & ~painted
    extra = painted & ~outer
    where = []
    for name, m in (("missing", missing), ("extra", extra)):
        ys, xs = numpy.nonzero(m)
        where += ["%s:%d,%d" % (name, xs[k] + x0, ys[k] + y0) for k in range(min(3, len(xs)))]
    text = "%d %d %s\n" % (missing.sum(), extra.sum(), " ".join(where))
    return text, at + 3 + y1 - y0 + 1


def main():
    with open(sys.argv[1]) as f:
        lines = f.read().split("\n")
    out = []
    at = 0
    while at < len(lines) and lines[at].strip():
        text, at = verdict(lines, at)
        out.append(text)
    with open(sys.argv[2], "w") as f:
        f.writelines(out)


if __name__ == "__main__":
    main()
