"""Cut traces of NC programs against their expected geometry, by shapely.

  trace_oracle.py hausdorff FILE
      FILE holds pairs of sets of polylines, "a" then "b", each polyline a
      line "line" followed by "x y" lines. Prints "hausdorff D" per pair:
      the Hausdorff distance between its two sets, both ways (every point
      along each set to the lines of the other), to 0.0001 mm.

  trace_oracle.py offset R FILE
      FILE holds the material as closed rings ("ring" followed by "x y"
      lines, even-odd: a ring inside another is a hole), then the cuts of
      each depth level ("level Z" followed by polylines as above). The tool
      centre belongs outside the material at R from its edge. Per level it
      prints "level Z points N near A far B inside K hausdorff D": the
      smallest and largest distance of the level's points to the material's
      edge, how many lie inside the material (more than 0.001 mm in), and
      the Hausdorff distance between the level's cuts and the material's
      outline grown by R (the rings at R outside the material). Under the
      head "material room" the rings bound the room instead: the tool runs
      inside them, and the material is what lies outside.
"""
import sys

from shapely.geometry import LineString, MultiLineString, Point, Polygon


def read_sections(path):
    """Sections of the file: a list of (head words, [polylines])."""
    sections = []
    for raw in open(path):
        w = raw.split()
        if not w:
            continue
        if w[0] in ("a", "b", "material", "level"):
            sections.append((w, []))
        elif w[0] in ("line", "ring"):
            sections[-1][1].append([])
        else:
            sections[-1][1][-1].append((float(w[0]), float(w[1])))
    return sections


def geometry(lines):
    parts = [l if len(l) >= 2 else [l[0], l[0]] for l in lines if l]
    return MultiLineString([LineString(p) for p in parts])


def covers_within(ga, gb, t):
    """Every point of each set lies within t of the other set."""
    return gb.buffer(t, resolution=32).covers(ga) and ga.buffer(t, resolution=32).covers(gb)


def hausdorff(a, b):
    """GEOS measures from the vertices of each set to the lines of the other,
    which is a lower bound; the distance is then closed in from above by
    growing each set until it covers the other, to 0.00005 mm."""
    ga, gb = geometry(a), geometry(b)
    lo = ga.hausdorff_distance(gb)
    step = 0.0005
    while not covers_within(ga, gb, lo + step):
        lo += step
        step *= 2
    hi = lo + step
    while hi - lo > 0.00005:
        mid = (lo + hi) / 2
        if covers_within(ga, gb, mid):
            hi = mid
        else:
            lo = mid
    return hi


def material(rings):
    area = None
    for r in rings:
        p = Polygon(r).buffer(0)
        area = p if area is None else area.symmetric_difference(p)
    return area


def main():
    mode, path = sys.argv[1], sys.argv[-1]
    sections = read_sections(path)
    if mode == "hausdorff":
        for (_, a), (_, b) in zip(sections[0::2], sections[1::2]):
            print("hausdorff %.6f" % hausdorff(a, b))
        return
    r = float(sys.argv[2])
    head, rings = next((head, lines) for head, lines in sections if head[0] == "material")
    room = len(head) > 1 and head[1] == "room"
    area = material(rings)
    edge = area.boundary
    outline = area.buffer(-r if room else r, resolution=64).boundary
    outline_lines = [list(g.coords) for g in getattr(outline, "geoms", [outline])]
    shrunk = area.buffer(-0.001)
    grown = area.buffer(0.001)
    for head, lines in sections:
        if head[0] != "level":
            continue
        points = [p for line in lines for p in line]
        dist = [edge.distance(Point(p)) for p in points]
        if room:
            inside = sum(1 for p in points if not grown.contains(Point(p)))
        else:
            inside = sum(1 for p in points if shrunk.contains(Point(p)))
        print("level %s points %d near %.6f far %.6f inside %d hausdorff %.6f" % (
            head[1], len(points), min(dist), max(dist), inside, hausdorff(lines, outline_lines)))


main()
