#!/usr/bin/env python3
"""Curves of a DXF file against their exact geometry.

  dxf_curve_oracle.py make DIR        writes DIR/curves.dxf (mm): on layer
      BULGE an LWPOLYLINE with a 90 degree bulge arc of radius 10 and a
      closed one of two half circles; a block of a CIRCLE (r 5), an ARC
      (r 4, 20..250 degrees) and a bulged LWPOLYLINE, inserted on layers
      SCALE2 (scale 2), MIRROR15 (scale -1.5 both ways), FLIP (x -1.5, y
      1.5, turned 30 degrees) and STRETCH (x 2, y 1: ellipses).
  dxf_curve_oracle.py judge DXF OURS  OURS holds the imported drawing ("L
      layer", "M x y", "D x y"); ezdxf gives every curve exactly (inserts
      through their virtual entities, sampled at 200000 points a turn).
      One line "W ALL <a> <b>", a the farthest our points and the
      middles of our segments lie from the exact curves, b the farthest an
      exact point lies from our lines (mm).
"""
import math
import sys

import ezdxf
from ezdxf.math import Vec3
import numpy as np
from shapely.geometry import LineString, MultiLineString, Point


def make(d):
    doc = ezdxf.new("R2000")
    doc.header["$INSUNITS"] = 4
    msp = doc.modelspace()
    b = math.tan(math.radians(90) / 4)
    msp.add_lwpolyline([(10, 0, b), (0, 10, 0), (-5, 10, 0)], format="xyb", dxfattribs={"layer": "BULGE"})
    msp.add_lwpolyline([(30, 0, 1), (50, 0, 1)], format="xyb", close=True, dxfattribs={"layer": "BULGE"})
    blk = doc.blocks.new("CURVES")
    blk.add_circle((0, 0), 5)
    blk.add_arc((12, 0), 4, 20, 250)
    blk.add_lwpolyline([(20, 0, -0.6), (26, 3, 0.3), (30, -2, 0)], format="xyb")
    for layer, at, sx, sy, rot in (("SCALE2", (0, 40), 2, 2, 0), ("MIRROR15", (0, 80), -1.5, -1.5, 0),
                                   ("FLIP", (80, 80), -1.5, 1.5, 30), ("STRETCH", (0, 120), 2, 1, 0)):
        msp.add_blockref("CURVES", at, dxfattribs={"layer": layer, "xscale": sx, "yscale": sy, "rotation": rot})
    doc.saveas(d + "/curves.dxf")


SPACING = 1e-4  # mm between exact points: a distance reads at most 1.3e-6 high


def sampled(f, t0, t1, length):
    n = max(64, int(math.ceil(length / SPACING)))
    return np.array(f(np.linspace(t0, t1, n + 1)))


def exact(entity, out):
    # One drawing: block contents on layer 0 take the insert's layer, which
    # is not what is judged here.
    t = entity.dxftype()
    layer = "ALL"
    if t in ("INSERT", "LWPOLYLINE", "POLYLINE"):
        for v in entity.virtual_entities():
            exact(v, out)
        return
    if t == "LINE":
        s, e = entity.dxf.start, entity.dxf.end
        pts = sampled(lambda u: np.stack([s.x + (e.x - s.x) * u, s.y + (e.y - s.y) * u], 1), 0, 1,
                      math.hypot(e.x - s.x, e.y - s.y))
    elif t in ("ARC", "CIRCLE"):
        # Centre and angles in the entity's own coordinate system (a
        # mirrored insert gives arcs seen from below).
        c, r = entity.dxf.center, entity.dxf.radius
        a0 = math.radians(entity.dxf.start_angle) if t == "ARC" else 0.0
        a1 = math.radians(entity.dxf.end_angle) if t == "ARC" else 2 * math.pi
        if a1 <= a0:
            a1 += 2 * math.pi
        ocs = entity.ocs()
        ax, ay = ocs.to_wcs(Vec3(1, 0, 0)), ocs.to_wcs(Vec3(0, 1, 0))

        def points(a):
            u, v = c.x + r * np.cos(a), c.y + r * np.sin(a)
            return np.stack([u * ax.x + v * ay.x, u * ax.y + v * ay.y], 1)
        pts = sampled(points, a0, a1, r * (a1 - a0))
    elif t == "ELLIPSE":
        p0, p1 = entity.dxf.start_param, entity.dxf.end_param
        if p1 <= p0:
            p1 += 2 * math.pi
        c, major, minor = entity.dxf.center, entity.dxf.major_axis, entity.minor_axis
        length = math.hypot(major.x, major.y) * (p1 - p0) * 1.6
        pts = sampled(lambda u: np.stack([c.x + major.x * np.cos(u) + minor.x * np.sin(u),
                                          c.y + major.y * np.cos(u) + minor.y * np.sin(u)], 1), p0, p1, length)
    else:
        return
    out.setdefault(layer, []).append(pts)


def judge(dxf, ours_path):
    from scipy.spatial import cKDTree
    doc = ezdxf.readfile(dxf)
    truth = {}
    for e in doc.modelspace():
        exact(e, truth)
    ours, layer, cur = {}, None, None
    for line in open(ours_path):
        f = line.split()
        if not f:
            continue
        if f[0] == "L":
            layer = "ALL"
        elif f[0] == "M":
            cur = [(float(f[1]), float(f[2]))]
            ours.setdefault(layer, []).append(cur)
        elif f[0] == "D" and cur is not None:
            cur.append((float(f[1]), float(f[2])))
    for name in sorted(truth):
        dense = np.concatenate(truth[name])
        chains = [np.array(c) for c in ours.get(name, []) if len(c) >= 2]
        if not chains:
            print("W", name, -1, -1)
            continue
        probe = np.concatenate([np.concatenate([c, (c[:-1] + c[1:]) / 2]) for c in chains])
        a = float(cKDTree(dense).query(probe)[0].max())
        mine = MultiLineString([LineString(c) for c in chains])
        b = max(mine.distance(Point(p)) for p in dense[::500])
        print("W", name, "%.6f" % a, "%.6f" % b)


if sys.argv[1] == "make":
    make(sys.argv[2])
else:
    judge(sys.argv[2], sys.argv[3])
