"""Milled stone holes against the discs they should cut, with shapely.

usage: hole_oracle.py FILE TOOL_RADIUS HOLE_RADIUS

FILE lines: "R x0 y0 x1 y1" the sheet, "S x y" a stone, "C x y x y ..." a
cut polyline of the tool centre. Every cut belongs to its nearest stone (by
its first point). Prints "<worst> <outside> <empty>": the largest Hausdorff
distance between the outer edge of a stone's cut area (its cuts buffered by
the tool radius) and the circle of the hole radius, the discs not inside the sheet, and the
stones without a cut.

The Hausdorff distance is GEOS's discrete one (every vertex of each shape
against every segment of the other, the greatest of the least distances),
computed here with the same arithmetic but only against the segments a
k-d tree leaves in reach: the same number, without the all-pairs search
that took most of the run.
"""
import sys
import warnings

import numpy as np
from scipy.spatial import cKDTree
from shapely.geometry import LineString, Point, Polygon, box
from shapely.ops import unary_union


def rings_of(geom):
    """The coordinate rings of a polygon or a collection of them."""
    out = []
    for g in getattr(geom, "geoms", [geom]):
        out.append(np.asarray(g.exterior.coords, dtype=float))
        out.extend(np.asarray(r.coords, dtype=float) for r in g.interiors)
    return out


def oriented(points, rings):
    """The greatest, over the points, of the least distance to a segment of
    the rings, each distance as GEOS's point-to-segment distance works it
    out (the closest point on the segment, then the distance to it)."""
    p0 = np.concatenate([r[:-1] for r in rings])
    p1 = np.concatenate([r[1:] for r in rings])
    vertices = np.concatenate(rings)
    # A segment within the least distance of a point has its middle within
    # that distance plus half the longest segment; the least distance is at
    # most the distance to the nearest vertex.
    nearest, _ = cKDTree(vertices).query(points)
    half = float(np.max(np.hypot(p1[:, 0] - p0[:, 0], p1[:, 1] - p0[:, 1]))) / 2
    reach = nearest + half + 1e-6 * (1 + nearest + half)
    near = cKDTree((p0 + p1) / 2).query_ball_point(points, reach, return_sorted=False)
    counts = np.fromiter((len(n) for n in near), dtype=np.intp, count=len(near))
    seg = np.fromiter((k for n in near for k in n), dtype=np.intp, count=int(counts.sum()))
    pt = np.repeat(np.arange(len(points)), counts)
    px, py = points[pt, 0], points[pt, 1]
    ax, ay, bx, by = p0[seg, 0], p0[seg, 1], p1[seg, 0], p1[seg, 1]
    with np.errstate(divide="ignore", invalid="ignore"):
        dx, dy = bx - ax, by - ay
        factor = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)
        factor[(px == ax) & (py == ay)] = 0.0
        factor[(px == bx) & (py == by)] = 1.0
        inner = (factor > 0) & (factor < 1)
        cx, cy = ax + factor * dx, ay + factor * dy
        d = np.sqrt((cx - px) * (cx - px) + (cy - py) * (cy - py))
        d0 = np.sqrt((ax - px) * (ax - px) + (ay - py) * (ay - py))
        d1 = np.sqrt((bx - px) * (bx - px) + (by - py) * (by - py))
    d = np.where(inner, d, np.where(d0 < d1, d0, d1))
    starts = np.concatenate(([0], np.cumsum(counts)[:-1]))
    return float(np.max(np.minimum.reduceat(d, starts)))


def hausdorff(a, b):
    ra, rb = rings_of(a), rings_of(b)
    return max(oriented(np.concatenate(ra), rb), oriented(np.concatenate(rb), ra))


def main():
    warnings.simplefilter("ignore")
    tool, hole = float(sys.argv[2]), float(sys.argv[3])
    sheet, stones, cuts = None, [], []
    for line in open(sys.argv[1]):
        f = line.split()
        if not f:
            continue
        v = [float(t) for t in f[1:]]
        if f[0] == "R":
            sheet = box(*v)
        elif f[0] == "S":
            stones.append((v[0], v[1]))
        elif f[0] == "C":
            cuts.append(list(zip(v[0::2], v[1::2])))
    by_stone = [[] for _ in stones]
    if cuts:
        sx, sy = np.array(stones).T
        starts = np.array([c[0] for c in cuts])
        owner = np.argmin((sx - starts[:, :1]) ** 2 + (sy - starts[:, 1:]) ** 2, axis=1)
    for c, k in zip(cuts, owner if cuts else []):
        geom = LineString(c) if len(c) > 1 else Point(c[0])
        by_stone[k].append(geom.buffer(tool, 64))
    worst, outside, empty = 0.0, 0, 0
    for (x, y), parts in zip(stones, by_stone):
        disc = Point(x, y).buffer(hole, 256)
        if not sheet.contains(disc):
            outside += 1
        if not parts:
            empty += 1
            continue
        # The hole's outline: the outer edge of the cut area (a core left
        # inside a ring cut falls out when the sheet is cut through).
        cut = unary_union(parts)
        filled = unary_union([Polygon(g.exterior) for g in getattr(cut, "geoms", [cut])])
        worst = max(worst, hausdorff(filled, disc))
    print("%.6f %d %d" % (worst, outside, empty))


if __name__ == "__main__":
    main()
