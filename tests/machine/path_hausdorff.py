#!/usr/bin/python3
"""Compares the tool path a controller simulator rebuilt with the job's
contours, independently of the system: reads "job" and "path" lines of
"x y" pairs (one contour per line, pairs separated by ";") and prints, per
contour, the largest distance of a job point from the path and the
Hausdorff distance of the path and the job's polyline (shapely)."""
import sys
from shapely.geometry import LineString, Point

def contours(lines, tag):
    out = []
    for l in lines:
        if not l.startswith(tag + " "):
            continue
        pts = [tuple(map(float, p.split())) for p in l[len(tag) + 1:].split(";") if p.strip()]
        out.append(pts)
    return out

lines = open(sys.argv[1]).read().splitlines()
jobs, paths = contours(lines, "job"), contours(lines, "path")
if len(jobs) != len(paths):
    print("count", len(jobs), len(paths))
    sys.exit(1)
for job, path in zip(jobs, paths):
    jl, pl = LineString(job), LineString(path)
    points = max(pl.distance(Point(p)) for p in job)
    print("%.6f %.6f" % (points, jl.hausdorff_distance(pl)))
