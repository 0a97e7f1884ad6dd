#!/usr/bin/env python3
"""Peer of the weave's crossing search: shapely's unary_union nodes the path
of 13-byte records (kind, x, y, z as little-endian single floats) and the
nodes where four or more pieces meet are counted. Prints the seconds of the
noding first, then the crossings."""
import sys
import time

import numpy as np
from shapely.geometry import LineString
from shapely.ops import unary_union

data = np.fromfile(sys.argv[1], dtype=np.dtype([("k", "u1"), ("x", "<f4"), ("y", "<f4"), ("z", "<f4")]))
line = LineString(np.column_stack([data["x"], data["y"]]).astype(float))
start = time.perf_counter()
noded = unary_union(line)
seconds = time.perf_counter() - start
degree = {}
for g in getattr(noded, "geoms", [noded]):
    cs = g.coords
    for p in (cs[0], cs[-1]):
        degree[p] = degree.get(p, 0) + 1
print("%.6f %d" % (seconds, sum(1 for d in degree.values() if d >= 4)))
