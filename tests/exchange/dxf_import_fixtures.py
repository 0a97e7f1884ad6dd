#!/usr/bin/env python3
"""Writes the DXF import fixtures with ezdxf into a folder.

  dxf_import_fixtures.py <folder>

Every entity of geom.dxf lies on a layer of its own, so the oracle can
compare layer by layer; the insert files hold one insert case each."""
import math
import sys

import ezdxf

out = sys.argv[1].rstrip("/") + "/"


def tables(doc):
    doc.linetypes.add("DASHED2", pattern=[0.75, 0.5, -0.25])
    doc.styles.add("ROMANS", font="romans.shx")


def geom():
    doc = ezdxf.new("R12")
    tables(doc)
    msp = doc.modelspace()
    names = ["LINEZ", "CIRCLE", "ARC", "ARCWRAP", "SOLID", "TRACE", "POLYOPEN", "POLYCLOSED", "MIRCIRCLE",
             "MIRARC", "MIRPOLY"]
    for n in names:
        doc.layers.add(n)
    msp.add_line((0, 0, 1), (10, 5, 2), dxfattribs={"layer": "LINEZ"})
    msp.add_point((2, 1, -1), dxfattribs={"layer": "LINEZ"})
    msp.add_circle((10, 20), 5, dxfattribs={"layer": "CIRCLE"})
    msp.add_arc((30, 0), 4, 30, 120, dxfattribs={"layer": "ARC"})
    msp.add_arc((40, 0), 4, 350, 10, dxfattribs={"layer": "ARCWRAP"})
    msp.add_solid([(50, 0), (60, 0), (55, 8), (55, 8)], dxfattribs={"layer": "SOLID"})
    t = msp.add_trace([(70, 0), (80, 0), (70, 3), (80, 3)], dxfattribs={"layer": "TRACE"})
    msp.add_polyline2d([(0, 30, 0, 0, 1), (10, 30, 0, 0, -0.5), (20, 30, 0, 0, 8), (25, 40, 0, 0, 0)],
                       format="xyseb", dxfattribs={"layer": "POLYOPEN"})
    msp.add_polyline2d([(40, 30, 0, 0, 1), (50, 30, 0, 0, 0), (50, 40, 0, 0, -0.5)], format="xyseb",
                       close=True, dxfattribs={"layer": "POLYCLOSED"})
    msp.add_circle((7, 50), 3, dxfattribs={"layer": "MIRCIRCLE", "extrusion": (0, 0, -1)})
    msp.add_arc((20, 50), 3, 0, 90, dxfattribs={"layer": "MIRARC", "extrusion": (0, 0, -1)})
    msp.add_polyline2d([(30, 50, 0, 0, 0.5), (40, 50, 0, 0, 0), (40, 55)], format="xyseb",
                       dxfattribs={"layer": "MIRPOLY", "extrusion": (0, 0, -1)})
    doc.saveas(out + "geom.dxf")


def inserts():
    cases = {"ins22": (2, 2, 0), "ins21": (2, 1, 0), "insm11": (-1, 1, 30), "ins21r": (2, 1, 30)}
    for name, (sx, sy, rot) in cases.items():
        doc = ezdxf.new("R12")
        tables(doc)
        inner = doc.blocks.new("INNER", base_point=(1, 1))
        inner.add_circle((3, 1), 2)
        inner.add_arc((0, 0), 3, 10, 100)
        inner.add_line((0, 0), (4, 0))
        inner.add_polyline2d([(0, 5, 0, 0, 1), (4, 5, 0, 0, 0), (4, 8)], format="xyseb")
        outer = doc.blocks.new("OUTER", base_point=(0, 0))
        # A turned block inside a block scaled unevenly would be sheared, which
        # no INSERT (and so no virtual entity of ezdxf) can show.
        turn = 15 if abs(sx) == abs(sy) else 0
        outer.add_blockref("INNER", (10, 0), dxfattribs={"xscale": 1.5, "yscale": 1.5, "rotation": turn})
        outer.add_line((0, 0), (0, 6))
        msp = doc.modelspace()
        msp.add_blockref("OUTER", (100, 50), dxfattribs={"xscale": sx, "yscale": sy, "rotation": rot})
        msp.add_blockref("INNER", (-50, -20), dxfattribs={"xscale": sx, "yscale": sy, "rotation": rot})
        doc.saveas(out + name + ".dxf")


def texts(name, codepage, sample):
    doc = ezdxf.new("R12")
    tables(doc)
    doc.header["$DWGCODEPAGE"] = codepage
    msp = doc.modelspace()
    k = 0
    for h in range(6):
        for v in range(4):
            x, y = 10.0 * h, 10.0 * v
            attribs = {"height": 2.5, "rotation": 15 * k % 90, "style": "ROMANS", "halign": h, "valign": v,
                       "layer": "T%d" % k}
            t = msp.add_text("H%dV%d" % (h, v), dxfattribs=attribs)
            t.dxf.insert = (x, y)
            if h or v:
                t.dxf.align_point = (x + 1, y + 2)
            k += 1
    msp.add_text(sample, dxfattribs={"height": 3, "layer": "SAMPLE"}).dxf.insert = (0, -10)
    doc.saveas(out + name + ".dxf", encoding="cp1252" if "ANSI" in codepage else "cp850")
    # ezdxf writes the code page of its encoding; the DOS names by hand.
    with open(out + name + ".dxf", "rb") as f:
        data = f.read()
    data = data.replace(b"$DWGCODEPAGE\n  3\nANSI_1252\n", b"$DWGCODEPAGE\n  3\n" + codepage.encode() + b"\n")
    data = data.replace(b"$DWGCODEPAGE\n  3\nANSI_850\n", b"$DWGCODEPAGE\n  3\n" + codepage.encode() + b"\n")
    with open(out + name + ".dxf", "wb") as f:
        f.write(data)


def later():
    doc = ezdxf.new("R2000")
    doc.units = 4
    msp = doc.modelspace()
    msp.add_line((0, 0), (5, 5), dxfattribs={"layer": "L1"})
    msp.add_lwpolyline([(0, 0), (1, 1)])
    doc.saveas(out + "r2000.dxf")


def parts(space, layer=None):
    """The entities of later releases; each on a layer of its own unless
    one layer is given (inside a block)."""
    def at(name):
        return {"layer": layer or name}
    space.add_lwpolyline([(0, 0, 0, 0, 0.5), (10, 0, 0, 0, 0), (10, 5, 0, 0, -1), (15, 5, 0, 0, 0)],
                         format="xyseb", dxfattribs=at("LWOPEN"))
    space.add_lwpolyline([(20, 0, 0, 0, 0), (30, 0, 0, 0, 0.4142136), (30, 8, 0, 0, 0), (20, 8, 0, 0, 0)],
                         format="xyseb", close=True, dxfattribs=at("LWCLOSED"))
    space.add_ellipse((50, 10), major_axis=(8, 0), ratio=0.5, dxfattribs=at("ELLFULL"))
    space.add_ellipse((70, 10), major_axis=(5, 5), ratio=0.3, start_param=0.3, end_param=2.5,
                      dxfattribs=at("ELLPART"))
    e = space.add_ellipse((90, 10), major_axis=(6, 0), ratio=0.6, start_param=0.2, end_param=4.0,
                          dxfattribs=at("ELLMIRROR"))
    e.dxf.extrusion = (0, 0, -1)
    space.add_open_spline([(0, 20), (5, 30), (10, 18), (15, 28), (22, 20)], degree=3, dxfattribs=at("SPLINE"))
    space.add_rational_spline([(30, 20), (35, 30), (40, 20), (45, 30)], [1, 3, 0.5, 1], degree=2,
                              dxfattribs=at("RSPLINE"))


def later_entities(name, units):
    doc = ezdxf.new("R2000")
    doc.units = units
    msp = doc.modelspace()
    parts(msp)
    block = doc.blocks.new("PARTS", base_point=(5, 5))
    parts(block, "0")
    for ins, (sx, sy, rot) in {"INSSCALED": (2, 1.5, 30), "INSMIRROR": (-1, 1, 0), "INSUNIFORM": (0.5, 0.5, 45)}.items():
        doc.layers.add(ins)
        msp.add_blockref("PARTS", (200, 100), dxfattribs={"xscale": sx, "yscale": sy, "rotation": rot, "layer": ins})
    msp.add_mtext("First {\\Lline}\\Psecond", dxfattribs={"char_height": 2.5, "insert": (0, -20),
                                                          "attachment_point": 7, "layer": "MTEXT"})
    doc.saveas(out + name + ".dxf")


def dashed():
    doc = ezdxf.new("R12")
    doc.linetypes.add("DASHX", pattern=[0.75, 0.5, -0.25])
    msp = doc.modelspace()
    msp.add_line((0, 0), (2, 0), dxfattribs={"linetype": "DASHX"})
    doc.saveas(out + "dashed.dxf")


def run():
    doc = ezdxf.new("R12")
    msp = doc.modelspace()
    for n in ("RING", "PLATE", "SOLID", "EDGE", "LABEL"):
        doc.layers.add(n)
    msp.add_circle((20, 20), 8, dxfattribs={"layer": "RING"})
    msp.add_polyline2d([(40, 10, 0, 0, 0), (70, 10, 0, 0, 0.4), (70, 30, 0, 0, 0), (40, 30)], format="xyseb",
                       close=True, dxfattribs={"layer": "PLATE"})
    msp.add_solid([(80, 10), (100, 10), (90, 30), (90, 30)], dxfattribs={"layer": "SOLID"})
    msp.add_line((10, 50), (40, 50), dxfattribs={"layer": "EDGE"})
    msp.add_line((40, 50), (25, 70), dxfattribs={"layer": "EDGE"})
    msp.add_line((25, 70), (10, 50), dxfattribs={"layer": "EDGE"})
    msp.add_text("LABEL", dxfattribs={"height": 5, "layer": "LABEL"}).dxf.insert = (50, 50)
    doc.saveas(out + "run.dxf")


def outline_only():
    # A part outline on a layer of its own, as a drawing program writes
    # it: nothing on layer "0", the 40 x 20 rectangle on "OUT".
    doc = ezdxf.new("R12")
    doc.layers.add("OUT")
    msp = doc.modelspace()
    corners = [(0, 0), (40, 0), (40, 20), (0, 20)]
    for k in range(4):
        msp.add_line(corners[k], corners[(k + 1) % 4], dxfattribs={"layer": "OUT"})
    doc.saveas(out + "outline.dxf")


run()
outline_only()
geom()
inserts()
texts("ansi", "ANSI_1252", "Stra\u00dfe \u00c4\u00e9")
texts("dos850", "dos850", "Stra\u00dfe \u00c4\u00e9")
texts("dos437", "dos437", "Stra\u00dfe \u00c4")
later()
later_entities("later_mm", 4)
later_entities("later_in", 1)
dashed()
