"""Even-odd clip model of the pattern tool.

usage: pattern_clip.py raised.txt x0 y0 step rows columns margin contours.txt
raised.txt: one line per relief row from the top, '1' raised, '0' not.
contours.txt: "kind x y" lines, a ring at every move (11). A cell counts
when it lies farther than margin from every ring; it must be raised exactly
when an odd number of rings holds it (shapely). Exits 1 on a mismatch,
printing the cells.
"""
import sys

from shapely.geometry import LinearRing, Point, Polygon

raised_file, x0, y0, step, rows, cols, margin, contours_file = sys.argv[1:9]
x0, y0, step, margin = float(x0), float(y0), float(step), float(margin)
rows, cols = int(rows), int(cols)
rings = []
for line in open(contours_file):
    kind, x, y = line.split()
    if int(kind) == 11 or not rings:
        rings.append([])
    rings[-1].append((float(x), float(y)))
polys = [Polygon(r) for r in rings]
edges = [LinearRing(r) for r in rings]
raised = [line.strip() for line in open(raised_file)]
bad = []
checked = 0
for row in range(rows):
    y = y0 + (rows - 1 - row) * step
    for col in range(cols):
        p = Point(x0 + col * step, y)
        if any(e.distance(p) <= margin for e in edges):
            continue
        checked += 1
        inside = sum(poly.contains(p) for poly in polys) % 2 == 1
        if inside != (raised[row][col] == "1"):
            bad.append((row, col))
print("checked", checked, "mismatched", len(bad), bad[:10])
sys.exit(1 if bad or checked == 0 else 0)
