# STL models of known height made with numpy and numpy-stl, and the height
# field a relief made from one must hold.
#   make KIND PATH FORM: writes a model; KIND cube (10 x 8 x 4 mm at
#     (2, 3, 1)), sphere (radius 5 mm about (0, 0, 0), 48 segments around,
#     24 from pole to pole) or steps (three prisms 3 mm wide in x, 6 mm in y,
#     2, 4 and 6 mm high side by side from x = 0); FORM binary, solid (binary
#     whose header begins "solid"), or ascii (the binary turned into ASCII by
#     admesh -a). Prints "facets n" and "zmax z" of the model.
#   compare STL RELIEF AXY AYZ AXZ: the model turned about the middle of its
#     extent (x, y by AXY, then y, z by AYZ, then x, z by AXZ, degrees,
#     counterclockwise) and its highest z over the centre of every grid
#     point. Prints "checked n" (inner points: the point and its eight
#     neighbours covered by the model, set in the relief), "unset n" (inner
#     points the relief left unset), "bad n" (checked points further from the
#     model than one and a half height steps and the height difference to
#     their neighbours), "worst d" (the largest |relief -
#     model| there, mm), "covered n" (grid points the model covers), "set n"
#     (points set in the relief), "step dz".
import struct
import subprocess
import sys
import warnings

warnings.simplefilter("ignore")
import numpy as np  # noqa: E402
from stl import mesh  # noqa: E402


def box(x0, y0, z0, x1, y1, z1):
    c = np.array([[x, y, z] for z in (z0, z1) for y in (y0, y1) for x in (x0, x1)])
    quads = [(0, 2, 3, 1), (4, 5, 7, 6), (0, 1, 5, 4), (2, 6, 7, 3), (0, 4, 6, 2), (1, 3, 7, 5)]
    tris = []
    for a, b, cc, d in quads:
        tris += [(c[a], c[b], c[cc]), (c[a], c[cc], c[d])]
    return tris


def sphere(r, around=48, down=24):
    tris = []
    th = np.linspace(0, np.pi, down + 1)
    ph = np.linspace(0, 2 * np.pi, around + 1)

    def p(i, j):
        return np.array([r * np.sin(th[i]) * np.cos(ph[j]), r * np.sin(th[i]) * np.sin(ph[j]), r * np.cos(th[i])])

    for i in range(down):
        for j in range(around):
            a, b, c, d = p(i, j), p(i + 1, j), p(i + 1, j + 1), p(i, j + 1)
            if i > 0:
                tris.append((a, b, d))
            if i < down - 1:
                tris.append((b, c, d))
    return tris


def model(kind):
    if kind == "cube":
        return box(2, 3, 1, 12, 11, 5)
    if kind == "sphere":
        return sphere(5.0)
    tris = []
    for k, h in enumerate((2.0, 4.0, 6.0)):
        tris += box(3.0 * k, 0, 0, 3.0 * (k + 1), 6, h)
    return tris


def make(kind, path, form):
    tris = np.array(model(kind), dtype=np.float64)
    m = mesh.Mesh(np.zeros(len(tris), dtype=mesh.Mesh.dtype))
    m.vectors[:] = tris
    m.save(path, mode=mesh.stl.Mode.BINARY)
    if form == "solid":
        raw = bytearray(open(path, "rb").read())
        raw[0:80] = b"solid numpy-stl model".ljust(80, b" ")
        open(path, "wb").write(bytes(raw))
    elif form == "ascii":
        subprocess.run(["admesh", "-a", path + ".asc", path], check=True, capture_output=True)
        subprocess.run(["mv", path + ".asc", path], check=True)
    print("facets", len(tris))
    print("zmax", "%.6f" % tris[:, :, 2].max())


def rot(u, v, a):
    c, s = np.cos(a), np.sin(a)
    return u * c - v * s, u * s + v * c


def compare(stl_path, relief_path, axy, ayz, axz):
    m = mesh.Mesh.from_file(stl_path)
    v = m.vectors.astype(np.float64).reshape(-1, 3)
    lo, hi = v.min(axis=0), v.max(axis=0)
    centre = (lo + hi) / 2
    x, y, z = (v - centre).T
    if axy:
        x, y = rot(x, y, np.radians(axy))
    if ayz:
        y, z = rot(y, z, np.radians(ayz))
    if axz:
        x, z = rot(x, z, np.radians(axz))
    t = (np.stack([x, y, z], axis=1) + centre).reshape(-1, 3, 3)
    raw = open(relief_path, "rb").read()
    rows, cols = struct.unpack_from("<HH", raw, 2)
    dx, dy, dz, x0, y0, z0 = struct.unpack_from("<6f", raw, 10)
    grid = np.frombuffer(raw, dtype="<i2", offset=128, count=rows * cols).reshape(rows, cols).astype(np.float64)
    relief_set = grid >= -32766
    heights = grid * dz + z0
    top = np.full((rows, cols), -np.inf)
    for tri in t:
        (ax, ay, az), (bx, by, bz), (cx, cy, cz) = tri
        den = (by - cy) * (ax - cx) + (cx - bx) * (ay - cy)
        if abs(den) < 1e-12:
            continue
        c0 = max(0, int(np.floor((min(ax, bx, cx) - x0) / dx)))
        c1 = min(cols - 1, int(np.ceil((max(ax, bx, cx) - x0) / dx)))
        # file row r lies at y = (rows - 1 - r) dy + y0
        r0 = max(0, int(np.floor(rows - 1 - (max(ay, by, cy) - y0) / dy)))
        r1 = min(rows - 1, int(np.ceil(rows - 1 - (min(ay, by, cy) - y0) / dy)))
        if c0 > c1 or r0 > r1:
            continue
        cc, rr = np.meshgrid(np.arange(c0, c1 + 1), np.arange(r0, r1 + 1))
        px = cc * dx + x0
        py = (rows - 1 - rr) * dy + y0
        l1 = ((by - cy) * (px - cx) + (cx - bx) * (py - cy)) / den
        l2 = ((cy - ay) * (px - cx) + (ax - cx) * (py - cy)) / den
        l3 = 1 - l1 - l2
        inside = (l1 >= -1e-9) & (l2 >= -1e-9) & (l3 >= -1e-9)
        pz = l1 * az + l2 * bz + l3 * cz
        sub = top[r0:r1 + 1, c0:c1 + 1]
        top[r0:r1 + 1, c0:c1 + 1] = np.where(inside & (pz > sub), pz, sub)
    covered = np.isfinite(top)
    inner = covered.copy()
    spread = np.zeros_like(top)
    finite_top = np.where(covered, top, 0)
    for drow in (-1, 0, 1):
        for dcol in (-1, 0, 1):
            shifted_cov = np.zeros_like(covered)
            shifted_top = np.zeros_like(top)
            rs = slice(max(0, drow), rows + min(0, drow))
            rd = slice(max(0, -drow), rows + min(0, -drow))
            cs = slice(max(0, dcol), cols + min(0, dcol))
            cd = slice(max(0, -dcol), cols + min(0, -dcol))
            shifted_cov[rd, cd] = covered[rs, cs]
            shifted_top[rd, cd] = finite_top[rs, cs]
            inner &= shifted_cov
            spread = np.maximum(spread, np.abs(shifted_top - finite_top))
    # The relief's scan lines lie a fraction of a row off the grid rows and
    # its spans end at the edge crossings rounded to a column: a point may
    # differ from the model by one height step and the height difference to
    # its neighbours (a point beside a wall may take either side's height).
    checked = inner & relief_set
    diff = np.abs(np.where(checked, heights - top, 0))
    bad = checked & (diff > 1.5 * dz + spread)
    print("checked", int(checked.sum()))
    print("unset", int((inner & ~relief_set).sum()))
    print("bad", int(bad.sum()))
    print("worst", "%.6f" % (diff.max() if diff.size else 0))
    print("covered", int(covered.sum()))
    print("set", int(relief_set.sum()))
    print("step", "%.6f" % dz)


if sys.argv[1] == "make":
    make(sys.argv[2], sys.argv[3], sys.argv[4])
else:
    compare(sys.argv[2], sys.argv[3], float(sys.argv[4]), float(sys.argv[5]), float(sys.argv[6]))
