#!/usr/bin/env python3
"""Independent reader of a job file of 13-byte vector records (kind byte,
three little-endian 32-bit floats). Prints one line per path block: the tool
name of its kind-152/153 header records, then the x y of its move and line
records (kinds 10, 11, 12), "name|x y;x y;...". Fails on a file whose size is
not a multiple of 13 or a block without its end record."""
import struct
import sys

data = open(sys.argv[1], "rb").read()
if len(data) % 13:
    sys.exit("size is not a multiple of 13")
recs = [struct.unpack_from("<Bfff", data, k) for k in range(0, len(data), 13)]
raw = [data[k:k + 13] for k in range(0, len(data), 13)]
i = 0
while i < len(recs):
    if recs[i][0] != 1:
        i += 1
        continue
    name = b""
    points = []
    j = i + 1
    while j < len(recs) and recs[j][0] != 9:
        kind = recs[j][0]
        if kind in (152, 153):
            name += raw[j][2:12]
        elif kind in (10, 11, 12):
            points.append("%.3f %.3f" % (recs[j][1], recs[j][2]))
        j += 1
    if j >= len(recs):
        sys.exit("block at record %d has no end record" % i)
    print(name.rstrip(b" \0").decode("latin-1") + "|" + ";".join(points))
    i = j + 1
