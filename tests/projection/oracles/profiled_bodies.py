#!/usr/bin/env python3
"""The lying cone and the polyradius body written from their descriptions
with numpy, held against the projected points (kind 12) of a result file
read independently of the program's file code.

usage: profiled_bodies.py OUT QUERY...
  cone:FILE:AXISX,P,START,L,R1,R2,h1,h2:OWN
      AXISX 1: the axis along X at y = P, else along Y at x = P; START the
      first end along the axis, L the axis length. With t = a / L the local
      radius R = R1 + (R2 - R1) t and height h = h1 + (h2 - h1) t.
      Trough (h1 > 0): a point of the body (depth above OWN) lies at the
      distance R from the axis, the axis at depth -(R - h) (the sum
      b^2 + (depth - OWN + R - h)^2 - R^2 is 0), a point off the body has
      depth OWN and lies outside the band; answer: the largest violation
      and the count of points on the body.
      Raised (h1 <= 0): crest l (dh t, or |dh| (1 - t) for dh < 0) plus
      R - sqrt(R^2 - b^2) (R beyond), at most max(|h1|, |h2|); answer: the
      largest |depth - OWN - that| and the count of points.
  polyradius:FILE:AXISX,P,SIGN:X0,R0,X1,R1,...:OWN
      the radius r(t) = numpy.interp of the profile at t (x for an X axis, y
      for a Y axis; every point lies inside the profile), d the distance
      from the axis line; a trough (SIGN 1) is sqrt(r^2 - d^2) deep inside
      the radius and 0 outside, a raised body (SIGN 0) H - sqrt(r^2 - d^2)
      inside and H outside, H the largest radius; answer: the largest
      |depth - OWN - that| and the count of points.
  polyline:FILE:DIRX,XMIN,XMAX,YMIN,YMAX:PROFILE:OWN
      the profile read from the record file PROFILE (points of kinds 10 to
      12, x across the body, y the height), T its largest y; a point inside
      the bounds is T - numpy.interp(v) deep (v = y for DIRX 1, else x),
      0 past the profile's last x; outside the bounds 0; answer: the
      largest |depth - OWN - that| and the count of points.
  pair:FILE:COMB,XMIN,XMAX,YMIN,YMAX:XPROFILE,YPROFILE:OWN
      the x profile (world x, height) and the y profile (world y, height)
      read from their record files, T the larger of their largest heights;
      u = T - numpy.interp(x) of the x profile, w the same of the y profile
      at y (0 past a profile's last point); COMB 0 max, 1 min, 2 sum;
      outside the bounds 0; answer as for polyline.
  ring:FILE:CX,CY,XMIN,XMAX,YMIN,YMAX:PROFILE:OWN
      the polyring: the profile read as for polyline (x the distance from
      the centre CX, CY), T its largest y; a point inside the bounds is
      T - numpy.interp(d) deep at its distance d from the centre, 0 past
      the profile's last x; outside the bounds 0; answer as for polyline.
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


def cone(path, spec, own):
    axis_x, p, start, length, r1, r2, h1, h2 = [float(t) for t in spec.split(",")]
    x, y, z = points(path)
    a, b = (x - start, y - p) if axis_x == 1 else (y - start, x - p)
    t = a / length
    r = r1 + (r2 - r1) * t
    h = h1 + (h2 - h1) * t
    body = z - own
    if not len(z):
        return ["0 0"]
    if h1 > 0:
        on = body > 1e-6
        worst = 0.0
        if np.any(on):
            worst = float(np.max(np.abs(np.sqrt(b[on] ** 2 + (body[on] + r[on] - h[on]) ** 2) - r[on])))
        # Off the body: outside the band (the circle does not reach the top).
        off = ~on
        band = np.sqrt(np.maximum(r[off] ** 2 - (r[off] - h[off]) ** 2, 0.0))
        inside = np.abs(b[off]) < band - 1e-3
        if np.any(inside):
            worst = max(worst, 1.0)
        return ["%.7f %d" % (worst, int(np.count_nonzero(on)))]
    dh = h2 - h1
    crest = dh * t if dh >= 0 else abs(dh) * (1 - t)
    inside = b * b < r * r
    arc = np.where(inside, r - np.sqrt(np.where(inside, r * r - b * b, 0.0)), r)
    want = np.minimum(crest + arc, max(abs(h1), abs(h2)))
    return ["%.7f %d" % (float(np.max(np.abs(body - want))), len(z))]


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


def polyline(path, spec, profile, own):
    dir_x, x_min, x_max, y_min, y_max = [float(t) for t in spec.split(",")]
    data = open(profile, "rb").read()
    recs = np.frombuffer(data[:len(data) // 13 * 13], dtype=RECORD)
    recs = recs[(recs["kind"] >= 10) & (recs["kind"] <= 12)]
    px, py = recs["x"].astype(np.float64), recs["y"].astype(np.float64)
    top = float(np.max(py))
    x, y, z = points(path)
    if not len(z):
        return ["0 0"]
    v = y if dir_x == 1 else x
    want = np.where(v > px[-1], 0.0, top - np.interp(v, px, py))
    inside = (x >= x_min) & (x <= x_max) & (y >= y_min) & (y <= y_max)
    want = np.where(inside, want, 0.0)
    return ["%.7f %d" % (float(np.max(np.abs(z - own - want))), len(z))]


def profile_points(name):
    data = open(name, "rb").read()
    recs = np.frombuffer(data[:len(data) // 13 * 13], dtype=RECORD)
    recs = recs[(recs["kind"] >= 10) & (recs["kind"] <= 12)]
    return recs["x"].astype(np.float64), recs["y"].astype(np.float64)


def pair(path, spec, profiles, own):
    comb, x_min, x_max, y_min, y_max = [float(t) for t in spec.split(",")]
    xname, yname = profiles.split(",")
    xpx, xpy = profile_points(xname)
    ypx, ypy = profile_points(yname)
    top = max(float(np.max(xpy)), float(np.max(ypy)))
    x, y, z = points(path)
    if not len(z):
        return ["0 0"]
    u = np.where(x > xpx[-1], 0.0, top - np.interp(x, xpx, xpy))
    w = np.where(y > ypx[-1], 0.0, top - np.interp(y, ypx, ypy))
    want = {0: np.maximum(u, w), 1: np.minimum(u, w), 2: u + w}[int(comb)]
    inside = (x >= x_min) & (x <= x_max) & (y >= y_min) & (y <= y_max)
    want = np.where(inside, want, 0.0)
    return ["%.7f %d" % (float(np.max(np.abs(z - own - want))), len(z))]


def ring(path, spec, profile, own):
    cx, cy, x_min, x_max, y_min, y_max = [float(t) for t in spec.split(",")]
    px, py = profile_points(profile)
    top = float(np.max(py))
    x, y, z = points(path)
    if not len(z):
        return ["0 0"]
    d = np.hypot(x - cx, y - cy)
    want = np.where(d > px[-1], 0.0, top - np.interp(d, px, py))
    inside = (x >= x_min) & (x <= x_max) & (y >= y_min) & (y <= y_max)
    want = np.where(inside, want, 0.0)
    return ["%.7f %d" % (float(np.max(np.abs(z - own - want))), len(z))]


def main():
    out = []
    for q in sys.argv[2:]:
        word = q.split(":")
        if word[0] == "cone":
            out += cone(word[1], word[2], float(word[3]))
        elif word[0] == "polyline":
            out += polyline(word[1], word[2], word[3], float(word[4]))
        elif word[0] == "pair":
            out += pair(word[1], word[2], word[3], float(word[4]))
        elif word[0] == "ring":
            out += ring(word[1], word[2], word[3], float(word[4]))
        elif word[0] == "polyradius":
            out += polyradius(word[1], word[2], word[3], float(word[4]))
        out.append("--")
    with open(sys.argv[1], "w") as f:
        f.write("\n".join(out) + "\n")


main()
