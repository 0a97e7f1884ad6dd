#!/usr/bin/env python3
"""Closed forms of the plane, saddle and ellipse bodies, written from their
descriptions with numpy, checked against the projected points (kind 12) of
a result file read independently of the program's file code.

usage: sloping_faces.py OUT QUERY...
  plane:FILE:x1,y1,z1,x2,y2,z2,x3,y3,z3:OWN
      the plane through the three points (depth z at x, y) solved as a 3x3
      system; answer: the largest |depth - (plane(x, y) + OWN)| and the
      count of points
  saddle:FILE:PA,PB,hA,hB,RA,RB:OWN
      the sum of two cylinders (A along X at y = PA, B along Y at x = PB),
      each a trough (h > 0: sqrt(R^2 - d^2) - (R - h) where positive) or a
      raised segment (R - sqrt(R^2 - d^2), R beyond, at most |h|)
  ellipse:FILE:XC,YC,H,RX,RY:OWN
      a trough (H > 0): inside the outline (dx k)^2 + dy^2 + (depth - OWN +
      c)^2 = RY^2 with k = RY / RX and c = RY - H, depth OWN outside;
      a dome (H <= 0): RY - sqrt(RY^2 - q) (RY beyond), at most |H|, with
      q = (dx k)^2 + dy^2; answer: the largest violation and the count of
      points on the body (depth above OWN, or below the dome's top)
OUT gets one answer per query, queries separated by a line "--".
"""
import sys

import numpy as np

RECORD = np.dtype([("kind", "u1"), ("x", "<f4"), ("y", "<f4"), ("value", "<f4")])


def points(path):
    data = open(path, "rb").read()
    recs = np.frombuffer(data[:len(data) // 13 * 13], dtype=RECORD)
    p = recs[recs["kind"] == 12]
    return p["x"].astype(np.float64), p["y"].astype(np.float64), p["value"].astype(np.float64)


def plane(path, spec, own):
    v = np.array([float(t) for t in spec.split(",")]).reshape(3, 3)
    a = np.column_stack([v[:, 0], v[:, 1], np.ones(3)])
    coef = np.linalg.solve(a, v[:, 2])
    x, y, z = points(path)
    want = coef[0] * x + coef[1] * y + coef[2] + own
    worst = float(np.max(np.abs(z - want))) if len(z) else 0.0
    return ["%.7f %d" % (worst, len(z))]


def cylinder(h, r, d):
    d2 = d * d
    inside = d2 < r * r
    s = np.sqrt(np.where(inside, r * r - d2, 0.0))
    if h > 0:
        c = r - h
        return np.where(inside & (s > c), s - c, 0.0)
    return np.minimum(np.where(inside, r - s, r), abs(h))


def saddle(path, spec, own):
    pa, pb, ha, hb, ra, rb = [float(t) for t in spec.split(",")]
    x, y, z = points(path)
    want = cylinder(ha, ra, y - pa) + cylinder(hb, rb, x - pb) + own
    worst = float(np.max(np.abs(z - want))) if len(z) else 0.0
    return ["%.7f %d" % (worst, len(z))]


def ellipse(path, spec, own):
    xc, yc, h, rx, ry = [float(t) for t in spec.split(",")]
    x, y, z = points(path)
    k, c = ry / rx, ry - h
    q = ((x - xc) * k) ** 2 + (y - yc) ** 2
    body = z - own
    if h <= 0:
        want = np.minimum(np.where(q < ry * ry, ry - np.sqrt(np.maximum(ry * ry - q, 0.0)), ry), abs(h))
        worst = float(np.max(np.abs(body - want))) if len(z) else 0.0
        return ["%.7f %d" % (worst, int(np.count_nonzero(want < abs(h))))]
    inside = body > 1e-6
    worst = 0.0
    if np.any(inside):
        worst = float(np.max(np.abs(q[inside] + (body[inside] + c) ** 2 - ry * ry)))
    m2 = ry * ry - c * c
    outside = q > m2 + 1e-3
    if np.any(outside):
        worst = max(worst, float(np.max(np.abs(body[outside]))))
    return ["%.7f %d" % (worst, int(np.count_nonzero(inside)))]


def main():
    out = []
    for q in sys.argv[2:]:
        word = q.split(":")
        if word[0] == "plane":
            out += plane(word[1], word[2], float(word[3]))
        elif word[0] == "saddle":
            out += saddle(word[1], word[2], float(word[3]))
        elif word[0] == "ellipse":
            out += ellipse(word[1], word[2], float(word[3]))
        out.append("--")
    with open(sys.argv[1], "w") as f:
        f.write("\n".join(out) + "\n")


main()
