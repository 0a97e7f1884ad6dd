# DXF 3DFACE files through ezdxf.
#   read FILE: prints "errors n" (what ezdxf's audit finds), "faces n" and
#     one line "face x1 y1 z1 ... x4 y4 z4" per 3DFACE of the model space.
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
else:
    for version, name in (("R12", "face12.dxf"), ("R2000", "face2000.dxf")):
        doc = ezdxf.new(version)
        msp = doc.modelspace()
        for i in range(10):
            za, zb = 2 + 0.3 * i, 2 + 0.3 * (i + 1)
            msp.add_3dface([(i, 0, za), (i + 1, 0, zb), (i + 1, 10, zb), (i, 10, za)],
                           dxfattribs={"color": 3, "invisible": 5, "layer": "FACES"})
        doc.saveas(sys.argv[2] + "/" + name)
