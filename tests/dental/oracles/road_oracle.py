"""The dental road's checks on the two NC programs as LinuxCNC's rs274 read
them (its canonical calls), in the model frame of the imported crown STL
(python3-stl), with numpy and shapely.

usage:
  road_oracle.py crown.STL calls0.txt calls180.txt JOB
      JOB is one argument of key=value pairs separated by commas:
        scale, turn (radians), ox, oy   the import's scaling about the
                                        extent's centre, then the turn and
                                        the move of the placement
        cy, cz                          the turning centre (180 side:
                                        y' = 2 cy - y, z' = 2 cz - z)
        top                             the blank top (MATZ / 2)
        rr, fr                          their corner radii as milled
        eps                             the tolerance of the checks
        offs                            the roughing allowance (VFROFFS)
        spacing                         the area roughing's pass spacing
        fspacing                        the finishing passes' spacing
        extra                           added to the stock's upper bound
                                        (the level step of level roughing)
      Prints one line per side:
        side=S pin=Z gouge=MIN stock_lo=LO stock_hi=HI bound=B cover=AREA
      pin: the Z of the first roughing feed level, which must be the blank
      top (the sign of the dialect's Z); gouge: the smallest distance from
      a finishing ball centre (the tip plus fr along the side's tool axis)
      to the crown's surface, less fr; stock_lo: the least stock the
      roughing ball leaves (height-map simulation, 0.05 mm cells) over the
      side's surface cells of slope below 45 degrees inside the crown's
      silhouette; stock_hi: the most it leaves there above the lowest the
      ball can reach (in a hollow narrower than the ball that lies above
      the surface); bound: the upper bound stock_hi must keep; cover: the
      area of the silhouette shrunk by one cell that the finishing passes
      buffered by their spacing leave uncovered (mm2).
"""
import math
import sys

import numpy as np
from scipy import ndimage
from shapely.geometry import LineString, MultiLineString, Polygon
from shapely.ops import unary_union
from stl import mesh as stlmesh

CELL = 0.05


def crown(path, job):
    t = stlmesh.Mesh.from_file(path).vectors.astype(np.float64).reshape(-1, 3)
    lo, hi = t.min(0), t.max(0)
    t = (t - (lo + hi) / 2) * job['scale']
    c, s = math.cos(job['turn']), math.sin(job['turn'])
    x, y = t[:, 0].copy(), t[:, 1].copy()
    t[:, 0] = c * x - s * y + job['ox']
    t[:, 1] = s * x + c * y + job['oy']
    return t.reshape(-1, 3, 3)


def side_mesh(tris, side, job):
    if side == 0:
        return tris
    t = tris.copy()
    t[..., 1] = 2 * job['cy'] - t[..., 1]
    t[..., 2] = 2 * job['cz'] - t[..., 2]
    return t


def moves(path):
    """The moves of each tool in the order the tools are chosen: {tool:
    [(a, b, kind), ...]}, arcs followed along their circle."""
    out, tool, at = {}, 0, np.zeros(3)
    for line in open(path, encoding='latin-1'):
        if 'SELECT_TOOL(' in line:
            tool = int(line.split('SELECT_TOOL(')[1].split(')')[0])
            continue
        for name in ('STRAIGHT_TRAVERSE(', 'STRAIGHT_FEED(', 'ARC_FEED('):
            if name not in line:
                continue
            v = [float(w) for w in line.split(name)[1].split(')')[0].split(',')]
            if name == 'ARC_FEED(':
                to = np.array([v[0], v[1], v[5]])
                cx, cy, turn = v[2], v[3], int(v[4])
                a0 = math.atan2(at[1] - cy, at[0] - cx)
                a1 = math.atan2(to[1] - cy, to[0] - cx)
                if turn > 0 and a1 <= a0:
                    a1 += 2 * math.pi
                if turn < 0 and a1 >= a0:
                    a1 -= 2 * math.pi
                rad = math.hypot(at[0] - cx, at[1] - cy)
                n = max(2, int(abs(a1 - a0) * rad / CELL) + 1)
                prev = at
                for k in range(1, n + 1):
                    a = a0 + (a1 - a0) * k / n
                    p = np.array([cx + rad * math.cos(a), cy + rad * math.sin(a), at[2] + (to[2] - at[2]) * k / n])
                    out.setdefault(tool, []).append((prev, p, 'F'))
                    prev = p
            else:
                to = np.array(v[:3])
                out.setdefault(tool, []).append((at, to, 'T' if name == 'STRAIGHT_TRAVERSE(' else 'F'))
            at = to
            break
    return out


def samples(segs, step):
    pts = []
    for a, b, kind in segs:
        if kind != 'F':
            continue
        n = max(1, int(np.linalg.norm(b[:2] - a[:2]) / step) + 1)
        w = np.linspace(0, 1, n + 1)[:, None]
        pts.append(a + (b - a) * w)
    return np.concatenate(pts) if pts else np.zeros((0, 3))


def distance(points, tris, reach):
    """Exact distance of each point to the nearest triangle, for the points
    closer than reach (the others: at least reach)."""
    a, b, c = tris[:, 0][None], tris[:, 1][None], tris[:, 2][None]
    lo, hi = tris.min(1), tris.max(1)
    best = np.full(len(points), np.inf)
    # The points in tiles of 1 mm, so that a chunk sees few triangles.
    order = np.lexsort((np.floor(points[:, 1]), np.floor(points[:, 0])))
    points = points[order]
    for i in range(0, len(points), 256):
        p = points[i:i + 256]
        # Only the triangles whose box lies within reach of the chunk's box.
        plo, phi = p.min(0) - reach, p.max(0) + reach
        near = np.all((hi >= plo) & (lo <= phi), axis=1)
        if not near.any():
            continue
        aa, bb, cc = a[:, near], b[:, near], c[:, near]
        q = p[:, None, :]
        ab, ac, ap = bb - aa, cc - aa, q - aa
        n = np.cross(ab, ac)
        nn = np.maximum((n * n).sum(-1), 1e-30)
        # The projection onto the plane, kept when inside the triangle.
        t = (ap * n).sum(-1) / nn
        proj = q - n * t[..., None]
        def inside(u, v, w):
            return (np.cross(v - u, proj - u) * n).sum(-1) >= 0
        ins = inside(aa, bb, n) & inside(bb, cc, n) & inside(cc, aa, n)
        d = np.where(ins, np.abs(t) * np.sqrt(nn), np.inf)
        for u, v in ((aa, bb), (bb, cc), (cc, aa)):
            e = v - u
            s = np.clip(((q - u) * e).sum(-1) / np.maximum((e * e).sum(-1), 1e-30), 0, 1)
            d = np.minimum(d, np.linalg.norm(q - (u + e * s[..., None]), axis=-1))
        best[i:i + 256] = d.min(1)
    out = np.empty_like(best)
    out[order] = np.minimum(best, reach)
    return out


def height_map(tris, x0, y0, nx, ny):
    """The highest z of the mesh over each cell centre (NaN: none) and the
    slope of the face giving it (degrees)."""
    z = np.full((ny, nx), np.nan)
    slope = np.zeros((ny, nx))
    xs = x0 + (np.arange(nx) + 0.5) * CELL
    ys = y0 + (np.arange(ny) + 0.5) * CELL
    for t in tris:
        n = np.cross(t[1] - t[0], t[2] - t[0])
        if abs(n[2]) < 1e-12:
            continue
        i0, i1 = np.searchsorted(xs, t[:, 0].min()), np.searchsorted(xs, t[:, 0].max(), 'right')
        j0, j1 = np.searchsorted(ys, t[:, 1].min()), np.searchsorted(ys, t[:, 1].max(), 'right')
        if i0 >= i1 or j0 >= j1:
            continue
        X, Y = np.meshgrid(xs[i0:i1], ys[j0:j1])
        (ax, ay, az), (bx, by, bz), (cx, cy, cz) = t
        det = (by - cy) * (ax - cx) + (cx - bx) * (ay - cy)
        l1 = ((by - cy) * (X - cx) + (cx - bx) * (Y - cy)) / det
        l2 = ((cy - ay) * (X - cx) + (ax - cx) * (Y - cy)) / det
        l3 = 1 - l1 - l2
        ok = (l1 >= -1e-9) & (l2 >= -1e-9) & (l3 >= -1e-9)
        h = l1 * az + l2 * bz + l3 * cz
        cur = z[j0:j1, i0:i1]
        up = ok & ~(h <= cur)
        cur[up] = h[up]
        slope[j0:j1, i0:i1][up] = math.degrees(math.acos(min(1.0, abs(n[2]) / np.linalg.norm(n))))
    return z, slope


def cut_map(pts, r, x0, y0, nx, ny, top):
    """The surface a ball of radius r leaves when its tip goes through every
    sample point (a top-down height map, starting at the blank top)."""
    m = np.full((ny, nx), float(top))
    k = int(math.ceil(r / CELL)) + 1
    for p in pts:
        i = int(math.floor((p[0] - x0) / CELL))
        j = int(math.floor((p[1] - y0) / CELL))
        a, b = max(i - k, 0), min(i + k + 1, nx)
        c, d = max(j - k, 0), min(j + k + 1, ny)
        if a >= b or c >= d:
            continue
        dx = x0 + (np.arange(a, b) + 0.5) * CELL - p[0]
        dy = y0 + (np.arange(c, d) + 0.5) * CELL - p[1]
        rho2 = dx[None, :] ** 2 + dy[:, None] ** 2
        ball = np.where(rho2 <= r * r, p[2] + r - np.sqrt(np.maximum(r * r - rho2, 0)), np.inf)
        np.minimum(m[c:d, a:b], ball, out=m[c:d, a:b])
    return m


def main():
    stl_path, calls0, calls180, spec = sys.argv[1:5]
    job = {k: float(v) for k, v in (kv.split('=') for kv in spec.split(','))}
    tris = crown(stl_path, job)
    eps = job['eps']
    for side, calls in ((0, calls0), (180, calls180)):
        t = side_mesh(tris, side, job)
        mv = moves(calls)
        # The roughing layer comes first in each program, then the finishing.
        order = list(mv)
        rough = mv[order[0]] if order else []
        finish = mv[order[1]] if len(order) > 1 else []
        feeds = [s for s in rough if s[2] == 'F']
        pin = feeds[0][1][2] if feeds else float('nan')
        # (a) No gouge: the finishing ball's centre keeps fr off the mesh.
        fp = samples(finish, 0.1)
        r = job['fr']
        centres = fp + np.array([0, 0, r])
        dist = distance(centres, t, r + 0.5) - r if len(fp) else np.zeros(0)
        gouge = dist.min() if len(fp) else float('nan')
        worst = fp[dist.argmin()] if len(fp) else np.full(3, np.nan)
        # (b) Roughing stock over the gentle surface inside the silhouette.
        lo2, hi2 = t.reshape(-1, 3).min(0)[:2] - 1, t.reshape(-1, 3).max(0)[:2] + 1
        nx, ny = int((hi2[0] - lo2[0]) / CELL) + 1, int((hi2[1] - lo2[1]) / CELL) + 1
        surf, slope = height_map(t, lo2[0], lo2[1], nx, ny)
        rp = samples(rough, CELL)
        cut = cut_map(rp, job['rr'], lo2[0], lo2[1], nx, ny, job['top'])
        gentle = ~np.isnan(surf) & (slope < 45)
        # The lowest the roughing ball can reach over each cell (its
        # envelope of the surface, then the ball's underside over it): in
        # a hollow narrower than the ball the stock is measured from there.
        k = int(math.ceil(job['rr'] / CELL))
        off = np.arange(-k, k + 1) * CELL
        rho2 = off[None, :] ** 2 + off[:, None] ** 2
        inside = rho2 <= job['rr'] ** 2
        lift = np.where(inside, job['rr'] - np.sqrt(np.maximum(job['rr'] ** 2 - rho2, 0)), 0)
        base = np.where(np.isnan(surf), np.nanmin(surf) - 10, surf)
        env = ndimage.grey_dilation(base, footprint=inside, structure=-lift, mode='nearest')
        reach = ndimage.grey_erosion(env, footprint=inside, structure=-lift, mode='nearest')
        stock = (cut - surf)[gentle]
        above = (cut - np.maximum(reach, surf))[gentle]
        s = job['spacing']
        rr = job['rr']
        bound = job['offs'] + 0.1 + (rr - math.sqrt(max(rr * rr - s * s / 2, 0))) + eps + job['extra']
        # (c) Coverage: the silhouette shrunk by one cell under the
        # finishing passes buffered by their spacing.
        polys = [Polygon(tt[:, :2]) for tt in t if abs(np.cross(tt[1] - tt[0], tt[2] - tt[0])[2]) > 1e-12]
        sil = unary_union([p.buffer(0) for p in polys]).buffer(-CELL)
        # The passes as polylines: runs of feed moves, each joined to the next.
        runs, run = [], []
        for a, b, kind in finish:
            if kind == 'F' and run and np.allclose(run[-1], a[:2]):
                run.append(b[:2])
            else:
                if len(run) > 1:
                    runs.append(run)
                run = [a[:2], b[:2]] if kind == 'F' else []
        if len(run) > 1:
            runs.append(run)
        lines = [LineString(r) for r in runs]
        cover = MultiLineString(lines).buffer(job['fspacing'])
        left = sil.difference(cover).area
        print('side=%d pin=%.4f gouge=%.4f stock_lo=%.4f stock_hi=%.4f bound=%.4f cover=%.5f points=%d '
              'worst=%.3f,%.3f,%.3f' % (side, pin, gouge, stock.min(), above.max(), bound, left, len(fp), *worst))


if __name__ == '__main__':
    main()
