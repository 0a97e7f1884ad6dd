# Reads a TDriver project (.TDP) with struct, independently of the writer,
# and prints its parts one a line: the header (signature, the four u16
# values, the name block, N), each record of the record section, the
# trailer's mark, each path record's fields, and the order list. Exit code
# 1 when the parts do not add up to the file's length.
import struct
import sys

data = open(sys.argv[1], "rb").read()
sig = data[1:1 + data[0]].decode("latin-1")
one, one2, p, p2 = struct.unpack_from("<4H", data, 32)
name = data[41:41 + data[40]].decode("latin-1")
pad = data[41 + data[40]:54]
(n,) = struct.unpack_from("<i", data, 54)
print("header", sig, data[22:32] == bytes(10), one, one2, p, p2, name, pad == b" " * len(pad), n)
at = 58
for i in range(n):
    kind = data[at]
    x, y, z = struct.unpack_from("<fff", data, at + 1)
    print("rec %d %.3f %.3f %.3f" % (kind, x, y, z))
    at += 13
trailer = data[at:at + 32]
print("trailer", trailer[:13] == bytes(13), trailer[14:14 + trailer[13]].decode("latin-1"), trailer[18:] == bytes(14))
at += 32
for i in range(p):
    r = data[at:at + 128]
    f = struct.unpack_from("<9f", r, 0)
    zero36, fwi, wst = struct.unpack_from("<ihH", r, 36)
    first, count = struct.unpack_from("<ii", r, 48)
    lim = struct.unpack_from("<4f", r, 56)
    nm = r[73:73 + r[72]]
    length, colour = struct.unpack_from("<fI", r, 94)
    lim2 = struct.unpack_from("<4f", r, 107)
    (plunge,) = struct.unpack_from("<h", r, 124)
    zeros = r[44:48] + r[102:107] + r[123:124] + r[126:128]
    print("path", " ".join("%.3f" % v for v in f), zero36, fwi, wst, first, count, " ".join("%.2f" % v for v in lim),
          repr(nm.decode("latin-1")), r[73 + r[72]:94] == b" " * (21 - r[72]), "%.3f" % length, "%08X" % colour,
          lim == lim2, plunge, zeros == bytes(len(zeros)))
    at += 128
order = [struct.unpack_from("<h", data, k)[0] for k in range(at, len(data), 2)]
print("order", " ".join(str(v) for v in order))
if (len(data) - at) % 2 != 0 or not order:
    sys.exit(1)
