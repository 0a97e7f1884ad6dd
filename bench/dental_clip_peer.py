"""The shapely peer of the dental pass clipping benchmark: the passes of a
13-byte record file (kind 11 starts, kind 10/12 points) intersected with
the closed outline of another, as lines.

usage: dental_clip_peer.py passes.TMP outline.TMP
prints the seconds of the intersection alone (reading excluded).
"""
import sys
import time

import numpy as np
from shapely.geometry import LineString, MultiLineString, Polygon

REC = np.dtype([('k', 'u1'), ('x', '<f4'), ('y', '<f4'), ('z', '<f4')])


def read(path):
    raw = open(path, 'rb').read()
    return np.frombuffer(raw[:len(raw) // 13 * 13], dtype=REC)


def main():
    lines, cur = [], []
    for r in read(sys.argv[1]):
        if r['k'] == 11:
            if len(cur) >= 2:
                lines.append(cur)
            cur = [(float(r['x']), float(r['y']))]
        elif r['k'] in (10, 12):
            cur.append((float(r['x']), float(r['y'])))
    if len(cur) >= 2:
        lines.append(cur)
    o = read(sys.argv[2])
    shape = Polygon([(float(r['x']), float(r['y'])) for r in o]).buffer(0)
    passes = MultiLineString([LineString(c) for c in lines])
    start = time.perf_counter()
    passes.intersection(shape)
    print('%.6f' % (time.perf_counter() - start))


main()
