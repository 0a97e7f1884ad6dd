"""GEOS's point and line readings for the oracles, worked out in numpy.

The oracles measure a line against another by GEOS's own arithmetic: the
point at a length along a line (LengthIndexedLine), the distance from a
point to lines (DistanceOp, point to segment) and the discrete Hausdorff
distance (every vertex against every segment, by the closest point on the
segment). Called once per point through shapely these took most of the
oracles' runs; here each point is held only against the segments a k-d
tree leaves in reach (those that can hold its least distance), with the
same operations in the same order, so every number is the one GEOS gives,
bit for bit.
"""
import numpy as np
from scipy.spatial import cKDTree


def _in_reach(points, starts, ends):
    """The (point, segment) pairs that can hold a point's least distance.
    Each segment is marked by anchors on it no further apart than the
    typical segment length h; a segment holds a point's least distance only
    if one of its anchors lies within the distance to the nearest anchor
    (a distance to the segment, so at least the least one) plus h / 2, a
    little more for rounding. Returns the point and segment indices,
    grouped by point, and the group sizes."""
    length = np.hypot(ends[:, 0] - starts[:, 0], ends[:, 1] - starts[:, 1])
    h = float(np.median(length[length > 0])) if np.any(length > 0) else 1.0
    pieces = np.maximum(1, np.ceil(length / h)).astype(np.intp)
    owner = np.repeat(np.arange(len(length)), pieces)
    first = np.concatenate(([0], np.cumsum(pieces)[:-1]))
    t = ((np.arange(len(owner)) - np.repeat(first, pieces)) + 0.5) / pieces[owner]
    anchors = starts[owner] + t[:, None] * (ends[owner] - starts[owner])
    tree = cKDTree(anchors)
    k = min(8, len(anchors))
    while True:
        # The k nearest anchors of every point, more until the farthest of
        # them lies beyond the reach (or all anchors are taken).
        dist, index = tree.query(points, k=k)
        dist, index = dist.reshape(len(points), k), index.reshape(len(points), k)
        nearest = dist[:, 0]
        reach = nearest + h / 2 + 1e-6 * (1 + nearest + h)
        if k == len(anchors) or np.all(dist[:, -1] > reach):
            break
        k = min(2 * k, len(anchors))
    inside = dist <= reach[:, None]
    pt, column = np.nonzero(inside)
    return pt, owner[index[pt, column]], inside.sum(axis=1)


def _least(d, counts):
    return np.minimum.reduceat(d, np.concatenate(([0], np.cumsum(counts)[:-1])))


def _segments(rings):
    starts = np.concatenate([np.asarray(r, dtype=float)[:-1] for r in rings])
    ends = np.concatenate([np.asarray(r, dtype=float)[1:] for r in rings])
    return starts, ends


def points_along(coords, at):
    """The points of the line through coords at the lengths `at` along it,
    as GEOSInterpolate places them."""
    c = np.asarray(coords, dtype=float)
    at = np.asarray(at, dtype=float)
    dx, dy = c[1:, 0] - c[:-1, 0], c[1:, 1] - c[:-1, 1]
    seg = np.sqrt(dx * dx + dy * dy)
    total = np.cumsum(seg)  # added up segment by segment, as GEOS does
    before = np.concatenate(([0.0], total[:-1]))
    i = np.searchsorted(total, at, side="right")  # the first segment ending beyond
    past_end = i >= len(seg)
    i = np.minimum(i, len(seg) - 1)
    with np.errstate(divide="ignore", invalid="ignore"):
        frac = (at - before[i]) / seg[i]
    out = []
    for k, d in ((0, dx), (1, dy)):
        v = c[i, k] + frac * d[i]
        v = np.where(frac <= 0, c[i, k], np.where(frac >= 1, c[i + 1, k], v))
        v = np.where(past_end, c[-1, k], v)
        out.append(np.where(at <= 0, c[0, k], v))
    return np.column_stack(out)


def distances_to_lines(points, lines):
    """The distance from each point to the lines (coordinate sequences), as
    GEOSDistance gives it for a point and a line."""
    starts, ends = _segments(lines)
    pt, seg, counts = _in_reach(points, starts, ends)
    px, py = points[pt, 0], points[pt, 1]
    ax, ay, bx, by = starts[seg, 0], starts[seg, 1], ends[seg, 0], ends[seg, 1]
    with np.errstate(divide="ignore", invalid="ignore"):
        len2 = (bx - ax) * (bx - ax) + (by - ay) * (by - ay)
        r = ((px - ax) * (bx - ax) + (py - ay) * (by - ay)) / len2
        s = ((ay - py) * (bx - ax) - (ax - px) * (by - ay)) / len2
        to_a = np.sqrt((px - ax) * (px - ax) + (py - ay) * (py - ay))
        to_b = np.sqrt((px - bx) * (px - bx) + (py - by) * (py - by))
        across = np.abs(s) * np.sqrt(len2)
    d = np.where((ax == bx) & (ay == by), to_a, np.where(r <= 0, to_a, np.where(r >= 1, to_b, across)))
    return _least(d, counts)


def line_coords(geom):
    """The coordinate sequences of a line or lines."""
    return [np.asarray(g.coords, dtype=float) for g in getattr(geom, "geoms", [geom])]


def polygon_rings(geom):
    """The coordinate rings of a polygon or polygons."""
    out = []
    for g in getattr(geom, "geoms", [geom]):
        out.append(np.asarray(g.exterior.coords, dtype=float))
        out.extend(np.asarray(r.coords, dtype=float) for r in g.interiors)
    return out


def _oriented(points, rings):
    """The greatest, over the points, of the least distance to a segment of
    the rings by the closest point on the segment."""
    starts, ends = _segments(rings)
    pt, seg, counts = _in_reach(points, starts, ends)
    px, py = points[pt, 0], points[pt, 1]
    ax, ay, bx, by = starts[seg, 0], starts[seg, 1], ends[seg, 0], ends[seg, 1]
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
    return float(np.max(_least(d, counts)))


def polygon_hausdorff(a, b):
    """GEOS's discrete Hausdorff distance of two polygons (or polygon
    collections), as hausdorff_distance gives it."""
    ra, rb = polygon_rings(a), polygon_rings(b)
    return max(_oriented(np.concatenate(ra), rb), _oriented(np.concatenate(rb), ra))
