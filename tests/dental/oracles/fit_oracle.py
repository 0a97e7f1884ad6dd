"""Whether a square outline fits an elliptic blank, the oracle of the dental
fit check: shapely's contains of the square in the ellipse (semi axes X / 2
and Y / 2, centred on the origin) shrunk by the rim.

usage: fit_oracle.py X Y rim answers.txt 'px,py,half' ...
         one line per case: 1 when the square of the half width around
         (px, py) lies inside, else 0
"""
import sys

from shapely import affinity
from shapely.geometry import Point, box


def main():
    x, y, rim = (float(v) for v in sys.argv[1:4])
    blank = affinity.scale(Point(0.0, 0.0).buffer(1.0, resolution=256), x / 2.0, y / 2.0)
    usable = blank.buffer(-rim, resolution=64)
    with open(sys.argv[4], 'w') as out:
        for case in sys.argv[5:]:
            px, py, half = (float(v) for v in case.split(','))
            square = box(px - half, py - half, px + half, py + half)
            out.write('%d\n' % (1 if usable.contains(square) else 0))


if __name__ == '__main__':
    main()
