#!/usr/bin/env python3
"""Compares the import's lines with ezdxf's own reading of a DXF file.

  dxf_import_oracle.py <file.dxf> <ours.txt> [mm per drawing unit]

ours.txt holds the import's flattened drawing: "L <layer name>" starts a
layer, "M x y" a contour, "D x y" a line to the point. ezdxf's geometry of
every entity (inserts and polylines through their virtual entities) is
flattened at 0.001;
for every layer that holds geometry one line is printed:

  H <layer> <Hausdorff distance>          (-1 when one side has nothing)

(ezdxf's geometry scaled to millimetres by the third argument, 1 when it
is missing) and for every TEXT and MTEXT entity of the model space (MTEXT:
its first line):

  T <x> <y> <height> <angle> <alignment byte> <text as hex>"""
import sys

import ezdxf
from ezdxf import path as dxfpath
from shapely.geometry import LineString, MultiLineString, Point

ALIGN_H = {0: 12, 1: 26, 2: 18, 3: 12, 4: 26, 5: 18}
ALIGN_V = {0: 0x40, 1: 0x40, 2: 0x80, 3: 0xC0}
MTEXT_H = [12, 26, 18]
MTEXT_V = [0xC0, 0x80, 0x40]
SCALE = float(sys.argv[3]) if len(sys.argv) > 3 else 1.0
TOL = 0.001 / SCALE


def flat(entity, out):
    t = entity.dxftype()
    if t in ("INSERT", "POLYLINE", "LWPOLYLINE"):
        for v in entity.virtual_entities():
            flat(v, out)
        return
    if t in ("ARC", "CIRCLE", "ELLIPSE", "SPLINE"):
        # Sampled on the curve itself: make_path would approximate it by
        # Bezier spans first, off by about 0.00027 times the radius.
        pts = [(v.x * SCALE, v.y * SCALE) for v in entity.flattening(TOL)]
        if len(pts) >= 2:
            out.setdefault(entity.dxf.layer, []).append(pts)
        return
    if t in ("TEXT", "MTEXT", "POINT", "ATTRIB", "ATTDEF", "SEQEND", "VERTEX"):
        return
    try:
        p = dxfpath.make_path(entity)
    except TypeError:
        return
    for sub in p.sub_paths() if p.has_sub_paths else [p]:
        pts = [(v.x * SCALE, v.y * SCALE) for v in sub.flattening(TOL)]
        if len(pts) >= 2:
            out.setdefault(entity.dxf.layer, []).append(pts)


def main():
    doc = ezdxf.readfile(sys.argv[1])
    theirs = {}
    for e in doc.modelspace():
        flat(e, theirs)
    ours, layer, cur = {}, None, None
    for line in open(sys.argv[2]):
        f = line.split()
        if not f:
            continue
        if f[0] == "L":
            layer = line[2:].rstrip("\n")
            cur = None
        elif f[0] == "M":
            cur = [(float(f[1]), float(f[2]))]
            ours.setdefault(layer, []).append(cur)
        elif f[0] == "D" and cur is not None:
            cur.append((float(f[1]), float(f[2])))

    def geometry(chains):
        parts = []
        for c in chains:
            parts.append(LineString(c) if len(c) >= 2 else Point(c[0]).buffer(0).boundary)
        return MultiLineString([p for p in parts if isinstance(p, LineString)])

    for name in sorted(set(theirs) | set(ours)):
        a, b = theirs.get(name), ours.get(name)
        if not a or not b:
            print("H", name, -1)
            continue
        print("H", name, repr(geometry(a).hausdorff_distance(geometry(b))))
    for e in doc.modelspace().query("TEXT"):
        h, v = e.dxf.halign, e.dxf.valign
        pos = e.dxf.insert if (h, v) == (0, 0) else e.dxf.get("align_point", e.dxf.insert)
        x = e.dxf.insert.x if h == 3 else pos.x
        print("T", repr(x), repr(pos.y), repr(e.dxf.height), repr(e.dxf.rotation),
              ALIGN_H.get(h, 12) | ALIGN_V.get(v, 0x40), e.dxf.text.encode("utf-8").hex())
    for e in doc.modelspace().query("MTEXT"):
        a = e.dxf.get("attachment_point", 1) - 1
        first = e.plain_text().split("\n")[0]
        print("T", repr(e.dxf.insert.x * SCALE), repr(e.dxf.insert.y * SCALE), repr(e.dxf.char_height * SCALE),
              repr(e.dxf.get("rotation", 0.0)), MTEXT_H[a % 3] | MTEXT_V[a // 3], first.encode("utf-8").hex())


main()
