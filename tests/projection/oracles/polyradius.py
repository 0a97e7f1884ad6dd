#!/usr/bin/env python3
"""The polyradius body written from its description with numpy, held
against the projected points (kind 12) of a result file read independently
of the program's file code.

usage: polyradius.py OUT QUERY...
  polyradius:FILE:AXISX,P,SIGN:X0,R0,X1,R1,...:OWN
      the radius r(t) = numpy.interp of the profile at t (x for an X axis, y
      for a Y axis; every point lies inside the profile), d the distance
      from the axis line; a trough (SIGN 1) is sqrt(r^2 - d^2) deep inside
      the radius and 0 outside, a raised body (SIGN 0) H - sqrt(r^2 - d^2)
      inside and H outside, H the largest radius; answer: the largest
      |depth - OWN - that| and the count of points.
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


def polyradius(path, spec, profile, own):
    axis_x, p, sign = [float(t) for t in spec.split(",")]
    prof = np.array([float(t) for t in profile.split(",")]).reshape(-1, 2)
    x, y, z = points(path)
    if not len(z):
        return ["0 0"]
    t, d = (x, y - p) if axis_x == 1 else (y, x - p)
    r = np.interp(t, prof[:, 0], np.maximum(prof[:, 1], 0.0))
    inside = np.abs(d) < r
    s = np.sqrt(np.where(inside, r * r - d * d, 0.0))
    if sign == 1:
        want = s
    else:
        big = float(np.max(np.maximum(prof[:, 1], 0.0)))
        want = np.where(inside, big - s, big)
    return ["%.7f %d" % (float(np.max(np.abs(z - own - want))), len(z))]


def main():
    out = []
    for q in sys.argv[2:]:
        word = q.split(":")
        if word[0] == "polyradius":
            out += polyradius(word[1], word[2], word[3], float(word[4]))
        out.append("--")
    with open(sys.argv[1], "w") as f:
        f.write("\n".join(out) + "\n")


main()
