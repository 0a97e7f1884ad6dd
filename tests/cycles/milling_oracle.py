"""Area-clearing oracle of the contour-milling tests, by shapely.

  milling_oracle.py SOURCE PATH RINGS

SOURCE and PATH are 13-byte vector files: the source contours and the
records of one path block (header and end record left out). The last RINGS
runs of PATH are the contour path, every run before them a clearing pass.
Prints "runs N" (clearing passes) and "outside K" (passes that the area of
the source contours, even-odd, grown by 0.001 mm, does not cover).
"""
import struct
import sys

from shapely.geometry import LineString, Polygon


def runs(path):
    data = open(path, "rb").read()
    out = []
    for k in range(0, len(data) - len(data) % 13, 13):
        kind, x, y, _ = struct.unpack("<Bfff", data[k:k + 13])
        if kind == 11:
            out.append([(x, y)])
        elif kind in (10, 12) and out:
            out[-1].append((x, y))
    return out


def main():
    source, path, rings = sys.argv[1], sys.argv[2], int(sys.argv[3])
    area = None
    for r in runs(source):
        p = Polygon(r).buffer(0)
        area = p if area is None else area.symmetric_difference(p)
    grown = area.buffer(0.001)
    passes = runs(path)[:-rings] if rings > 0 else runs(path)
    outside = 0
    for r in passes:
        geom = LineString(r) if len(r) >= 2 else None
        if geom is not None and not grown.covers(geom):
            outside += 1
    print("runs", len(passes))
    print("outside", outside)


main()
