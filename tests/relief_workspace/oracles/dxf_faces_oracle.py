# DXF 3DFACE files through ezdxf.
#   read FILE: prints "errors n" (what ezdxf's audit finds), "faces n" and
#     one line "face x1 y1 z1 ... x4 y4 z4" per 3DFACE of the model space.
#   grid FILE RELIEF: the 3DFACE corners against the relief file's grid,
#     point (column c, row r) at x = c dx + x0, y = (rows - 1 - r) dy + y0,
#     z = h dz + z0 (unset points at the lowest set height): "corners n",
#     "offgrid n" (corners on no grid point), "offheight n" (corners whose z
#     is not the grid height there, beyond 1e-4 mm) and "bounds xmin xmax
#     ymin ymax" of the corners.
#   write DIR: writes face12.dxf (R12) and face2000.dxf (R2000): a ramp of
#     ten faces 1 mm wide over 0..10 x 0..10 mm with z = 2 + 0.3 x, each face
#     with a colour and invisible-edge flags, and the handles, owners and
#     subclass markers ezdxf writes.
import sys

import ezdxf

if sys.argv[1] == "read":
    doc = ezdxf.readfile(sys.argv[2])
    auditor = doc.audit()
    faces = [e for e in doc.modelspace() if e.dxftype() == "3DFACE"]
    print("errors", len(auditor.errors))
    print("faces", len(faces))
    for f in faces:
        pts = [f.dxf.get(n) for n in ("vtx0", "vtx1", "vtx2", "vtx3")]
        print("face", " ".join("%.4f %.4f %.4f" % (p[0], p[1], p[2]) for p in pts))
elif sys.argv[1] == "grid":
    import struct

    import numpy as np

    relief = open(sys.argv[3], "rb").read()
    rows, cols = struct.unpack_from("<HH", relief, 2)
    dx, dy, dz, x0, y0, z0 = (float(v) for v in struct.unpack_from("<6f", relief, 10))
    grid = np.frombuffer(relief, dtype="<i2", offset=128, count=rows * cols).reshape(rows, cols).astype(float)
    setmask = grid >= -32766
    grid = np.where(setmask, grid, grid[setmask].min() if setmask.any() else 0.0)
    doc = ezdxf.readfile(sys.argv[2])
    pts = np.array([[p[0], p[1], p[2]] for e in doc.modelspace() if e.dxftype() == "3DFACE"
                    for p in (e.dxf.vtx0, e.dxf.vtx1, e.dxf.vtx2, e.dxf.vtx3)])
    cf = (pts[:, 0] - x0) / dx
    rf = (rows - 1) - (pts[:, 1] - y0) / dy
    ci, ri = np.rint(cf), np.rint(rf)
    on = (np.abs(cf - ci) < 1e-3) & (np.abs(rf - ri) < 1e-3) & (ci >= 0) & (ci < cols) & (ri >= 0) & (ri < rows)
    ci = np.clip(ci, 0, cols - 1).astype(int)
    ri = np.clip(ri, 0, rows - 1).astype(int)
    z = grid[ri, ci] * dz + z0
    print("corners", len(pts))
    print("offgrid", int(np.sum(~on)))
    print("offheight", int(np.sum(np.abs(pts[:, 2] - z) > 1e-4)))
    print("bounds %.4f %.4f %.4f %.4f" % (pts[:, 0].min(), pts[:, 0].max(), pts[:, 1].min(), pts[:, 1].max()))
else:
    for version, name in (("R12", "face12.dxf"), ("R2000", "face2000.dxf")):
        doc = ezdxf.new(version)
        msp = doc.modelspace()
        for i in range(10):
            za, zb = 2 + 0.3 * i, 2 + 0.3 * (i + 1)
            msp.add_3dface([(i, 0, za), (i + 1, 0, zb), (i + 1, 10, zb), (i, 10, za)],
                           dxfattribs={"color": 3, "invisible": 5, "layer": "FACES"})
        doc.saveas(sys.argv[2] + "/" + name)
