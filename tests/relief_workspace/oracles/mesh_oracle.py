# Reads a relief mesh (binary STL) with numpy-stl beside the relief file it
# was written from and prints "key value" lines:
#   facets, header (the 80 header bytes up to the first zero), count (the
#   count field), degenerate (facets of no area), offgrid (corners not on a
#   grid point), offheight (corners whose z is not the grid height there,
#   unset points at the lowest set height), deviation (the largest distance
#   in z between the mesh and the grid heights at the grid points it
#   covers), uncovered (grid points inside the relief no facet covers),
#   rim (edges on the relief's outline), open (edges used once that are
#   not on the outline), tjunctions (corners lying inside another facet's
#   edge), cracks (those whose z is not that edge's z there), downward
#   (facets whose corners run clockwise seen from above).
# With a third argument "solid" the mesh is a closed body over the relief's
# base (its zero, or its lowest point when that lies deeper): the numbers
# above are those of its upward facets, the surface, and it adds walls
# (facets standing upright, all on the outline), base (facets facing down,
# all on the base plane), volume (the body's signed volume from all facets)
# and gridvolume (the relief's volume over the base, the grid heights
# integrated bilinearly cell by cell).
import struct
import sys
import warnings

warnings.simplefilter("ignore")
import numpy as np  # noqa: E402
from stl import mesh  # noqa: E402

stl_path, relief_path = sys.argv[1], sys.argv[2]
solid = len(sys.argv) > 3 and sys.argv[3] == "solid"
raw = open(stl_path, "rb").read()
relief = open(relief_path, "rb").read()
rows, cols = struct.unpack_from("<HH", relief, 2)
dx, dy, dz, x0, y0, z0 = struct.unpack_from("<6f", relief, 10)
grid = np.frombuffer(relief, dtype="<i2", offset=128, count=rows * cols).reshape(rows, cols).astype(np.float64)
setmask = grid >= -32766
lowest = grid[setmask].min() if setmask.any() else 0.0
grid = np.where(setmask, grid, lowest)
heights = grid * np.float32(dz) + np.float32(z0)

m = mesh.Mesh.from_file(stl_path)
v = m.vectors.astype(np.float64)
out = {}
out["facets"] = len(v)
out["header"] = raw[:80].split(b"\0")[0].decode("latin-1")
out["count"] = struct.unpack_from("<I", raw, 80)[0]
area2 = (v[:, 1, 0] - v[:, 0, 0]) * (v[:, 2, 1] - v[:, 0, 1]) - (v[:, 2, 0] - v[:, 0, 0]) * (v[:, 1, 1] - v[:, 0, 1])
if solid:
    base = min(float(np.float32(z0)), float(heights.min()))
    xmin_, xmax_ = x0, x0 + dx * (cols - 1)
    ymin_, ymax_ = y0, y0 + dy * (rows - 1)
    upright = np.abs(area2) <= 1e-12
    down = area2 < -1e-12
    w = v[upright]
    on_side = ((np.abs(w[:, :, 0] - xmin_) < 1e-4).all(1) | (np.abs(w[:, :, 0] - xmax_) < 1e-4).all(1) |
               (np.abs(w[:, :, 1] - ymin_) < 1e-4).all(1) | (np.abs(w[:, :, 1] - ymax_) < 1e-4).all(1))
    out["walls"] = int(upright.sum())
    out["walloff"] = int((~on_side).sum())
    out["base"] = int(down.sum())
    out["baseoff"] = int(np.sum(np.abs(v[down][:, :, 2] - base) > 1e-6))
    cr = np.cross(v[:, 1], v[:, 2])
    out["volume"] = "%.6f" % (np.einsum("ij,ij->i", v[:, 0], cr).sum() / 6.0)
    cells = (heights[:-1, :-1] + heights[:-1, 1:] + heights[1:, :-1] + heights[1:, 1:]) / 4.0 - base
    out["gridvolume"] = "%.6f" % (cells.sum() * dx * dy)
    v = v[area2 > 1e-12]
    out["surface"] = len(v)
    area2 = area2[area2 > 1e-12]
out["degenerate"] = int(np.sum(np.abs(area2) < 1e-12))
out["downward"] = int(np.sum(area2 < -1e-12))

pts = v.reshape(-1, 3)
cf = (pts[:, 0] - x0) / dx
rf = (rows - 1) - (pts[:, 1] - y0) / dy
ci, ri = np.rint(cf), np.rint(rf)
ongrid = (np.abs(cf - ci) < 1e-3) & (np.abs(rf - ri) < 1e-3) & (ci >= 0) & (ci < cols) & (ri >= 0) & (ri < rows)
out["offgrid"] = int(np.sum(~ongrid))
ci = np.clip(ci, 0, cols - 1).astype(int)
ri = np.clip(ri, 0, rows - 1).astype(int)
out["offheight"] = int(np.sum(np.abs(pts[:, 2] - heights[ri, ci]) > 1e-3 * max(1.0, abs(dz))))

# The mesh against the grid at every grid point a facet covers.
dev = 0.0
covered = np.zeros((rows, cols), dtype=bool)
for t in v:
    cs = (t[:, 0] - x0) / dx
    rs = (rows - 1) - (t[:, 1] - y0) / dy
    c_lo, c_hi = int(np.floor(cs.min() + 1e-6)), int(np.ceil(cs.max() - 1e-6))
    r_lo, r_hi = int(np.floor(rs.min() + 1e-6)), int(np.ceil(rs.max() - 1e-6))
    cc, rr = np.meshgrid(np.arange(c_lo, c_hi + 1), np.arange(r_lo, r_hi + 1))
    cc, rr = cc.ravel(), rr.ravel()
    (xa, ya), (xb, yb), (xc, yc) = (cs[0], rs[0]), (cs[1], rs[1]), (cs[2], rs[2])
    den = (yb - yc) * (xa - xc) + (xc - xb) * (ya - yc)
    if abs(den) < 1e-12:
        continue
    l1 = ((yb - yc) * (cc - xc) + (xc - xb) * (rr - yc)) / den
    l2 = ((yc - ya) * (cc - xc) + (xa - xc) * (rr - yc)) / den
    l3 = 1 - l1 - l2
    inside = (l1 >= -1e-9) & (l2 >= -1e-9) & (l3 >= -1e-9)
    if not inside.any():
        continue
    cc, rr = cc[inside], rr[inside]
    z = l1[inside] * t[0, 2] + l2[inside] * t[1, 2] + l3[inside] * t[2, 2]
    covered[rr, cc] = True
    dev = max(dev, float(np.max(np.abs(z - heights[rr, cc]))))
out["deviation"] = "%.6f" % dev
out["uncovered"] = int(np.sum(~covered))

# Edges: keys of rounded corner pairs.
def key(p):
    return (round(p[0], 4), round(p[1], 4))

edges = {}
for t in v:
    for a, b in ((0, 1), (1, 2), (2, 0)):
        k = tuple(sorted((key(t[a]), key(t[b]))))
        edges[k] = edges.get(k, 0) + 1
xmin, xmax = x0, x0 + dx * (cols - 1)
ymin, ymax = y0, y0 + dy * (rows - 1)

def on_rim(k):
    (ax, ay), (bx, by) = k
    return (abs(ax - bx) < 1e-4 and (abs(ax - xmin) < 1e-3 or abs(ax - xmax) < 1e-3)) or (
        abs(ay - by) < 1e-4 and (abs(ay - ymin) < 1e-3 or abs(ay - ymax) < 1e-3))

out["rim"] = sum(1 for k, n in edges.items() if n == 1 and on_rim(k))
out["open"] = sum(1 for k, n in edges.items() if n == 1 and not on_rim(k))

# Corners inside another facet's edge (T-junctions) and their z there.
corner_z = {}
for p in pts:
    corner_z[key(p)] = p[2]
tj = cracks = 0
edge_list = []
for t in v:
    for a, b in ((0, 1), (1, 2), (2, 0)):
        edge_list.append((t[a], t[b]))
by_line = {}
for p0, p1 in edge_list:
    if abs(p0[1] - p1[1]) < 1e-6:
        by_line.setdefault(("y", round(p0[1], 4)), []).append((min(p0[0], p1[0]), max(p0[0], p1[0]),
                                                               p0 if p0[0] < p1[0] else p1, p1 if p0[0] < p1[0] else p0))
    elif abs(p0[0] - p1[0]) < 1e-6:
        by_line.setdefault(("x", round(p0[0], 4)), []).append((min(p0[1], p1[1]), max(p0[1], p1[1]),
                                                               p0 if p0[1] < p1[1] else p1, p1 if p0[1] < p1[1] else p0))
for (x, y), z in corner_z.items():
    for line, along in ((("y", round(y, 4)), x), (("x", round(x, 4)), y)):
        for lo, hi, pa, pb in by_line.get(line, ()):
            if lo + 1e-6 < along < hi - 1e-6:
                tj += 1
                axis = 0 if line[0] == "y" else 1
                ze = pa[2] + (along - pa[axis]) / (pb[axis] - pa[axis]) * (pb[2] - pa[2])
                if abs(ze - z) > 1e-4:
                    cracks += 1
out["tjunctions"] = tj
out["cracks"] = cracks
for k, val in out.items():
    print(k, val)
