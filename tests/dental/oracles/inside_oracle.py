"""Whether points lie in polygons, by shapely (a point on the boundary
counts as inside).

usage: inside_oracle.py answers.txt 'x,y;x,y;...|px,py' ...
Writes one line per query: 1 inside, 0 outside.
"""
import sys

from shapely.geometry import Point, Polygon

out = []
for q in sys.argv[2:]:
    ring, p = q.split('|')
    poly = Polygon([tuple(map(float, xy.split(','))) for xy in ring.split(';')])
    px, py = map(float, p.split(','))
    out.append('1' if poly.covers(Point(px, py)) else '0')
open(sys.argv[1], 'w').write('\n'.join(out) + '\n')
