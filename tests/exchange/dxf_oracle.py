#!/usr/bin/env python3
"""Reads DXF files with ezdxf and prints what it found, one line a fact:

  FILE <index> <audit errors> <audit fixes>       the file was read
  FAILED <index> <reason>                         ezdxf refused it
  LINE <layer> <x1> <y1> <x2> <y2>
  ARC <layer> <cx> <cy> <r> <start deg> <end deg> <sx> <sy> <ex> <ey>
  POLYLINE <layer> <vertex count>
  VERTEX <x> <y> <z>
  OTHER <type>

With --quiet only the FILE and FAILED lines are printed."""
import sys

import ezdxf

quiet = sys.argv[1] == "--quiet"
names = sys.argv[2:] if quiet else sys.argv[1:]
for index, name in enumerate(names):
    try:
        doc = ezdxf.readfile(name)
        auditor = doc.audit()
    except Exception as e:  # every refusal counts, whatever its kind
        print("FAILED", index, type(e).__name__, str(e).replace("\n", " ")[:200])
        continue
    print("FILE", index, len(auditor.errors), len(auditor.fixes))
    if quiet:
        continue
    for e in doc.modelspace():
        t = e.dxftype()
        if t == "LINE":
            s, f = e.dxf.start, e.dxf.end
            print("LINE", e.dxf.layer, repr(s.x), repr(s.y), repr(f.x), repr(f.y))
        elif t == "ARC":
            c, s, f = e.dxf.center, e.start_point, e.end_point
            print("ARC", e.dxf.layer, repr(c.x), repr(c.y), repr(e.dxf.radius), repr(e.dxf.start_angle),
                  repr(e.dxf.end_angle), repr(s.x), repr(s.y), repr(f.x), repr(f.y))
        elif t == "POLYLINE":
            vs = list(e.vertices)
            print("POLYLINE", e.dxf.layer, len(vs))
            for v in vs:
                p = v.dxf.location
                print("VERTEX", repr(p.x), repr(p.y), repr(p.z))
        else:
            print("OTHER", t)
