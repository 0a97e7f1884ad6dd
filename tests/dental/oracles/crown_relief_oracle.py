"""Meshes, z-buffers and outlines for the dental height fields and stage
paths, made with numpy, python3-stl (the meshes) and shapely (areas).

usage:
  crown_relief_oracle.py make KIND file.TMP [n]
      cube (10 mm, from (1, 2, 3)), sphere (radius 4 round (2, 1, 5), 48
      segments) or crown (a flattened sphere on a truncated cone, hollowed
      underneath by a conical cavity, 48 segments, 1.2 times wider in x);
      with n the crown is subdivided until it has at least n triangles.
      Written as triangle records (three 13-byte records: kind 0, f32 x, y, z).
  crown_relief_oracle.py stl file.TMP out.STL [ascii]
      the triangles of a made mesh as a binary STL file (python3-stl); with
      ascii converted to an ASCII STL file by admesh.
  crown_relief_oracle.py zbuffer file.TMP out.bin x0 y0 dx dy cols rows turn cy cz
      the highest z of the triangles over the sample point of each cell
      (x0 + i dx, y0 + (j + 0.2) dy), rows from y0 up, as f64 (NaN: none);
      with turn 1 the mesh is first turned to (x, 2 cy - y, 2 cz - z).
  crown_relief_oracle.py outline file.TMP outline.TMP allowance
      prints the symmetric difference of the traced outline's area and the
      union of the triangles on XY buffered by the allowance, and the
      perimeter of that union.
  crown_relief_oracle.py envelope relief.TMR out.bin radius
      the heights (raw units) a ball of the radius reaches with its lowest
      point over the relief (scipy's grey_dilation with the ball's
      structure), rows from y0 up, as f64.
  crown_relief_oracle.py feeds calls.txt mesh.TMP turn skip tool:radius...
      a ball-end simulation of the feed moves (straight and arcs, sampled
      every 0.02 mm) of LinuxCNC's canonical calls, after the first skip
      feed moves, of the tools listed (their ball radius): for each tool
      the deepest the ball reaches into the solid under the mesh's upper
      surface (its highest z on a 0.01 mm grid; with turn 1 the mesh is
      first turned to (x, -y, -z), the other side), the share of the
      samples over the mesh that touch it within 0.01, and the sample.
  crown_relief_oracle.py clip passes.TMP outline.TMP clipped.TMP
      prints the Hausdorff distance between the cut of the clipped file and
      shapely's intersection of the passes with the outline, their lengths,
      and the length of the cut outside the outline (more than 1e-4 away).
"""
import os
import struct
import sys

import numpy as np

REC = np.dtype([('k', 'u1'), ('x', '<f4'), ('y', '<f4'), ('z', '<f4')])


def write_tris(path, tris):
    tris = np.asarray(tris, dtype=np.float64).reshape(-1, 3, 3)
    out = np.zeros(tris.shape[0] * 3, dtype=REC)
    flat = tris.reshape(-1, 3)
    out['x'], out['y'], out['z'] = flat[:, 0], flat[:, 1], flat[:, 2]
    out.tofile(path)


def read_tris(path):
    raw = open(path, 'rb').read()
    n = len(raw) // 39
    rec = np.frombuffer(raw[:n * 39], dtype=REC)
    p = np.stack([rec['x'], rec['y'], rec['z']], axis=-1).astype(np.float64)
    return p.reshape(n, 3, 3)


def read_records(path):
    raw = open(path, 'rb').read()
    return np.frombuffer(raw[:len(raw) // 13 * 13], dtype=REC)


def as_mesh(tris):
    # The triangles pass through python3-stl's mesh, as an STL import would
    # hand them over.
    from stl import mesh
    m = mesh.Mesh(np.zeros(len(tris), dtype=mesh.Mesh.dtype))
    m.vectors[:] = np.asarray(tris, dtype=np.float32)
    return m.vectors.astype(np.float64)


def revolve(profile, n, sx=1.0, centre=(0.0, 0.0)):
    """Surface of revolution of a (r, z) profile, closed at both ends."""
    t = np.linspace(0.0, 2.0 * np.pi, n + 1)
    tris = []
    for i in range(n):
        for j in range(len(profile) - 1):
            (r0, z0), (r1, z1) = profile[j], profile[j + 1]
            a = (centre[0] + sx * r0 * np.cos(t[i]), centre[1] + r0 * np.sin(t[i]), z0)
            b = (centre[0] + sx * r0 * np.cos(t[i + 1]), centre[1] + r0 * np.sin(t[i + 1]), z0)
            c = (centre[0] + sx * r1 * np.cos(t[i + 1]), centre[1] + r1 * np.sin(t[i + 1]), z1)
            d = (centre[0] + sx * r1 * np.cos(t[i]), centre[1] + r1 * np.sin(t[i]), z1)
            if r0 > 0:
                tris.append((a, b, c))
            if r1 > 0:
                tris.append((a, c, d))
    return tris


def crown_profile():
    # From the cavity's apex down to the rim, up the truncated cone, over
    # the flattened cap to the top.
    prof = [(0.0, 2.0), (1.5, 0.8), (3.0, 0.0), (3.6, 0.0), (4.2, 3.0)]
    for a in np.linspace(0.0, np.pi / 2, 13)[1:]:
        prof.append((4.2 * np.cos(a), 3.0 + 2.5 * np.sin(a)))
    prof[-1] = (0.0, 5.5)
    return prof


def subdivide(tris):
    t = np.asarray(tris)
    a, b, c = t[:, 0], t[:, 1], t[:, 2]
    ab, bc, ca = (a + b) / 2, (b + c) / 2, (c + a) / 2
    return np.concatenate([np.stack(s, axis=1) for s in ((a, ab, ca), (ab, b, bc), (ca, bc, c), (ab, bc, ca))])


def make(kind, path, want=0):
    if kind == 'cube':
        v = np.array([[x, y, z] for x in (0, 10) for y in (0, 10) for z in (0, 10)], dtype=float) + (1, 2, 3)
        faces = [(0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3)]
        tris = []
        for f in faces:
            tris.append((v[f[0]], v[f[1]], v[f[2]]))
            tris.append((v[f[0]], v[f[2]], v[f[3]]))
    elif kind == 'sphere':
        prof = [(4.0 * np.sin(a), 5.0 - 4.0 * np.cos(a)) for a in np.linspace(0.0, np.pi, 25)]
        prof[0], prof[-1] = (0.0, 1.0), (0.0, 9.0)
        tris = revolve(prof, 48, 1.0, (2.0, 1.0))
    else:
        tris = revolve(crown_profile(), 48, 1.2, (0.5, -0.25))
        while len(tris) < want:
            tris = subdivide(tris)
    write_tris(path, as_mesh(tris))


def zbuffer(path, out, x0, y0, dx, dy, cols, rows, turn, cy, cz):
    t = read_tris(path)
    if turn:
        t[:, :, 1] = 2 * cy - t[:, :, 1]
        t[:, :, 2] = 2 * cz - t[:, :, 2]
    zb = zmap(t, x0, y0, dx, dy, cols, rows, 0.2)
    zb[np.isinf(zb)] = np.nan
    zb.astype('<f8').tofile(out)


def zmap(t, x0, y0, dx, dy, cols, rows, shift):
    zb = np.full((rows, cols), -np.inf)
    xs = x0 + np.arange(cols) * dx
    ys = y0 + (np.arange(rows) + shift) * dy
    for tri in t:
        (ax, ay, az), (bx, by, bz), (cx, cy2, cz2) = tri
        det = (by - cy2) * (ax - cx) + (cx - bx) * (ay - cy2)
        if abs(det) < 1e-12:
            continue
        i0 = max(int(np.floor((min(ax, bx, cx) - x0) / dx)), 0)
        i1 = min(int(np.ceil((max(ax, bx, cx) - x0) / dx)), cols - 1)
        j0 = max(int(np.floor((min(ay, by, cy2) - y0) / dy - shift)), 0)
        j1 = min(int(np.ceil((max(ay, by, cy2) - y0) / dy)), rows - 1)
        if i1 < i0 or j1 < j0:
            continue
        X, Y = np.meshgrid(xs[i0:i1 + 1], ys[j0:j1 + 1])
        l1 = ((by - cy2) * (X - cx) + (cx - bx) * (Y - cy2)) / det
        l2 = ((cy2 - ay) * (X - cx) + (ax - cx) * (Y - cy2)) / det
        l3 = 1 - l1 - l2
        e = 1e-9
        inside = (l1 >= -e) & (l2 >= -e) & (l3 >= -e)
        z = l1 * az + l2 * bz + l3 * cz2
        sub = zb[j0:j1 + 1, i0:i1 + 1]
        np.maximum(sub, np.where(inside, z, -np.inf), out=sub)
    return zb


def feed_samples(path, step):
    """The sampled tool tips of the feed moves, per tool, in their order."""
    import re
    pts, tool, at = [], 0, np.zeros(3)
    for line in open(path, encoding='latin1'):
        m = re.search(r'SELECT_TOOL\((\d+)', line)
        if m:
            tool = int(m.group(1))
            continue
        m = re.search(r'(STRAIGHT_TRAVERSE|STRAIGHT_FEED|ARC_FEED)\(([^)]*)\)', line)
        if not m:
            continue
        v = [float(x) for x in m.group(2).split(',')]
        if m.group(1) == 'ARC_FEED':
            to = np.array([v[0], v[1], v[5]])
            cx, cy, turn = v[2], v[3], int(v[4])
            a0 = np.arctan2(at[1] - cy, at[0] - cx)
            a1 = np.arctan2(to[1] - cy, to[0] - cx)
            if turn > 0 and a1 <= a0:
                a1 += 2 * np.pi
            if turn < 0 and a1 >= a0:
                a1 -= 2 * np.pi
            r = np.hypot(at[0] - cx, at[1] - cy)
            n = max(int(abs(a1 - a0) * r / step), 1)
            f = np.linspace(0, 1, n + 1)
            a = a0 + (a1 - a0) * f
            seg = np.stack([cx + r * np.cos(a), cy + r * np.sin(a), at[2] + (to[2] - at[2]) * f], 1)
            pts.append((tool, seg))
        else:
            to = np.array(v[:3])
            if m.group(1) == 'STRAIGHT_FEED':
                n = max(int(np.linalg.norm(to - at) / step), 1)
                f = np.linspace(0, 1, n + 1)[:, None]
                pts.append((tool, at + (to - at) * f))
        at = to
    return pts


def feeds(calls, mesh, turn, skip, tools):
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    from road_oracle import distance
    t = read_tris(mesh).astype(np.float64)
    if turn:
        t[:, :, 1] = -t[:, :, 1]
        t[:, :, 2] = -t[:, :, 2]
    moves = feed_samples(calls, 0.05)[skip:]
    for tool, radius in tools:
        got = [q for k, q in moves if k == tool]
        if not got:
            print('%d none' % tool)
            continue
        p = np.concatenate(got)
        centre = p + np.array([0.0, 0.0, radius])
        # The exact distance of the ball's centre to the mesh (at most the
        # radius and half a millimetre away: farther ones do not count).
        gap = distance(centre, t, radius + 0.5) - radius
        k = int(np.argmin(gap))
        print('%d %.6f %.4f %d %.4f %.4f %.4f' % (tool, -gap[k], np.mean(gap < 0.02), len(p), p[k, 0], p[k, 1],
                                                   p[k, 2]))


def polygons(path):
    from shapely.geometry import Polygon
    from shapely.ops import unary_union
    rec = read_records(path)
    rings, cur = [], []
    for r in rec:
        if r['k'] == 11:
            if len(cur) >= 3:
                rings.append(cur)
            cur = [(float(r['x']), float(r['y']))]
        elif r['k'] in (10, 12):
            cur.append((float(r['x']), float(r['y'])))
    if len(cur) >= 3:
        rings.append(cur)
    shape = None
    for ring in rings:
        p = Polygon(ring).buffer(0)
        shape = p if shape is None else shape.symmetric_difference(p)
    return shape if shape is not None else unary_union([])


def outline(path, outline_path, allowance):
    from shapely.geometry import Polygon
    from shapely.ops import unary_union
    t = read_tris(path)
    polys = [Polygon(tri[:, :2]).buffer(1e-6) for tri in t if abs(np.cross(tri[1, :2] - tri[0, :2], tri[2, :2] - tri[0, :2])) > 1e-12]
    union = unary_union(polys)
    if allowance > 0:
        union = union.buffer(allowance)
    traced = polygons(outline_path)
    print('%.6f %.6f' % (union.symmetric_difference(traced).area, union.length))


def clip(passes, outline_path, clipped):
    from shapely.geometry import LineString, MultiLineString
    shape = polygons(outline_path)
    lines, cur = [], []
    for r in read_records(passes):
        if r['k'] == 11:
            if len(cur) >= 2:
                lines.append(LineString(cur))
            cur = [(float(r['x']), float(r['y']))]
        elif r['k'] in (10, 12):
            cur.append((float(r['x']), float(r['y'])))
    if len(cur) >= 2:
        lines.append(LineString(cur))
    want = MultiLineString(lines).intersection(shape)
    segs, pos = [], None
    for r in read_records(clipped):
        p = (float(r['x']), float(r['y']))
        if r['k'] in (10, 12) and pos is not None and p != pos:
            segs.append(LineString([pos, p]))
        if r['k'] in (10, 11, 12, 27):
            pos = p
    got = MultiLineString(segs)
    outside = got.difference(shape.buffer(1e-4)).length
    print('%.9f %.6f %.6f %.9f' % (got.hausdorff_distance(want), got.length, want.length, outside))


def envelope(path, out, radius):
    from scipy.ndimage import grey_dilation
    raw = open(path, 'rb').read()
    rows, cols = struct.unpack_from('<HH', raw, 2)
    dx, dy, dz = struct.unpack_from('<fff', raw, 10)
    h = np.frombuffer(raw[128:128 + 2 * rows * cols], dtype='<i2').reshape(rows, cols)[::-1].astype(np.float64)
    n = int(np.ceil(radius / min(dx, dy)))
    j, i = np.mgrid[-n:n + 1, -n:n + 1]
    d = np.hypot(i * dx, j * dy)
    inside = d <= radius
    s = np.where(inside, (np.sqrt(np.maximum(radius * radius - d * d, 0.0)) - radius) / dz, -1e9)
    e = grey_dilation(h, footprint=inside, structure=np.where(inside, s, 0.0), mode='nearest')
    e.astype('<f8').tofile(out)


cmd = sys.argv[1]
if cmd == 'feeds':
    feeds(sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]),
          [(int(a.split(':')[0]), float(a.split(':')[1])) for a in sys.argv[6:]])
elif cmd == 'make':
    make(sys.argv[2], sys.argv[3], int(sys.argv[4]) if len(sys.argv) > 4 else 0)
elif cmd == 'stl':
    from stl import mesh as stl_mesh
    t = read_tris(sys.argv[2])
    m = stl_mesh.Mesh(np.zeros(len(t), dtype=stl_mesh.Mesh.dtype))
    m.vectors[:] = t.astype(np.float32)
    m.update_normals()
    if len(sys.argv) > 4 and sys.argv[4] == 'ascii':
        import subprocess
        m.save(sys.argv[3] + '.bin.stl')
        subprocess.run(['admesh', '--write-ascii-stl=' + sys.argv[3], sys.argv[3] + '.bin.stl'], check=True,
                       stdout=subprocess.DEVNULL)
    else:
        from stl import Mode
        m.save(sys.argv[3], mode=Mode.BINARY)
elif cmd == 'zbuffer':
    a = sys.argv[4:]
    zbuffer(sys.argv[2], sys.argv[3], float(a[0]), float(a[1]), float(a[2]), float(a[3]), int(a[4]), int(a[5]),
            int(a[6]), float(a[7]), float(a[8]))
elif cmd == 'outline':
    outline(sys.argv[2], sys.argv[3], float(sys.argv[4]))
elif cmd == 'envelope':
    envelope(sys.argv[2], sys.argv[3], float(sys.argv[4]))
elif cmd == 'clip':
    clip(sys.argv[2], sys.argv[3], sys.argv[4])
