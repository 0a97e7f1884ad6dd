#!/usr/bin/env python3
# Reads a file of 13-byte vector records (kind byte, three little-endian
# floats) independently of the program and prints the kinds in order, one
# line, then the x/y/z of the records named on the command line.
import struct
import sys

data = open(sys.argv[1], 'rb').read()
if len(data) % 13:
    print('partial record')
    sys.exit(1)
recs = [struct.unpack_from('<Bfff', data, i) for i in range(0, len(data), 13)]
print(' '.join(str(r[0]) for r in recs))
for a in sys.argv[2:]:
    k, x, y, z = recs[int(a)]
    print('%d %.4f %.4f %.4f' % (k, x, y, z))
