# Reads a VDA-FS file of SURF patches, written from the description of the
# format (no reader of it exists here), beside the relief file it was
# written from, and prints "key value" lines:
#   lines, badwidth (lines not 80 columns before CR LF), badsequence (lines
#   whose columns 73-80 are not their number times 10 in 8 digits), header
#   (the number after "HEADER /"), patches, coefflines (the set of
#   coefficient line counts after a SURF line), deviation (the largest
#   distance in z between the patches, evaluated as sum a(i,j) u^i v^j,
#   and the grid heights at the grid points they cover), uncovered (grid
#   points no patch covers), end (1 when the last line is the END line).
# A third argument "lines" leaves out the evaluation (deviation, uncovered).
import re
import struct
import sys

import numpy as np

vda_path, relief_path = sys.argv[1], sys.argv[2]
text = open(vda_path, "rb").read().decode("latin-1")
relief = open(relief_path, "rb").read()
rows, cols = struct.unpack_from("<HH", relief, 2)
dx, dy, dz, x0, y0, z0 = struct.unpack_from("<6f", relief, 10)
grid = np.frombuffer(relief, dtype="<i2", offset=128, count=rows * cols).reshape(rows, cols).astype(np.float64)
setmask = grid >= -32766
lowest = grid[setmask].min() if setmask.any() else 0.0
heights = np.where(setmask, grid, lowest) * dz + z0

lines = text.split("\r\n")
if lines and lines[-1] == "":
    lines.pop()
out = {"lines": len(lines)}
out["badwidth"] = sum(1 for s in lines if len(s) != 80)
out["badsequence"] = sum(1 for n, s in enumerate(lines, 1) if s[72:80] != "%08d" % (n * 10))
m = re.match(r"VDADAT\s+= HEADER / (\d+)", lines[0]) if lines else None
out["header"] = m.group(1) if m else "none"
out["end"] = 1 if lines and lines[-1][:72].rstrip() == "VDADAT    = END" else 0

patches = []
counts = set()
k = 0
while k < len(lines):
    s = lines[k][:72]
    if re.match(r"S\d{7}  = SURF / 1,1,0\.,1\.,0\.,1\.,4,4,", s):
        values = []
        n = 0
        k += 1
        while k < len(lines) and len(values) < 48:
            values += [float(t) for t in lines[k][:72].split(",") if t.strip()]
            n += 1
            k += 1
        counts.add(n)
        a = np.array(values).reshape(3, 4, 4)  # axis, j (v power), i (u power): first index fastest
        patches.append(np.transpose(a, (0, 2, 1)))  # axis, i, j
    else:
        k += 1
out["patches"] = len(patches)
out["coefflines"] = ",".join(str(c) for c in sorted(counts))


def poly(a, u, v):
    uu = np.array([u ** i for i in range(4)])
    vv = np.array([v ** j for j in range(4)])
    return float(uu @ a @ vv)


def solve(f, target, eps):
    # The parameter in [0, 1] where the monotone cubic f meets the target
    # (ends within eps count as meeting it); None outside.
    lo, hi = 0.0, 1.0
    flo, fhi = f(lo) - target, f(hi) - target
    if abs(flo) <= eps:
        return 0.0
    if abs(fhi) <= eps:
        return 1.0
    if flo * fhi > 0:
        return None
    for _ in range(60):
        mid = 0.5 * (lo + hi)
        fm = f(mid) - target
        if (fm < 0) == (flo < 0):
            lo, flo = mid, fm
        else:
            hi = mid
    return 0.5 * (lo + hi)


dev = 0.0
covered = np.zeros((rows, cols), dtype=bool)
for a in ([] if sys.argv[3:] == ["lines"] else patches):
    ax, ay, az = a
    xs = [poly(ax, 0, 0), poly(ax, 0, 1)]
    ys = [poly(ay, 0, 0), poly(ay, 1, 0)]
    c_lo = int(np.ceil((min(xs) - x0) / dx - 1e-4))
    c_hi = int(np.floor((max(xs) - x0) / dx + 1e-4))
    r_lo = int(np.ceil((rows - 1) - (max(ys) - y0) / dy - 1e-4))
    r_hi = int(np.floor((rows - 1) - (min(ys) - y0) / dy + 1e-4))
    vs = {c: solve(lambda t: poly(ax, 0, t), x0 + c * dx, 1e-4 * dx) for c in range(c_lo, c_hi + 1)}
    us = {r: solve(lambda t: poly(ay, t, 0), y0 + (rows - 1 - r) * dy, 1e-4 * dy) for r in range(r_lo, r_hi + 1)}
    for r, u in us.items():
        for c, v in vs.items():
            if u is None or v is None:
                continue
            covered[r, c] = True
            dev = max(dev, abs(poly(az, u, v) - heights[r, c]))
if sys.argv[3:] != ["lines"]:
    out["deviation"] = "%.6f" % dev
    out["uncovered"] = int(np.sum(~covered))
for key, val in out.items():
    print(key, val)
