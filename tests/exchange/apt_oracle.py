# Reads a 13-byte vector file with struct and prints one line per record as
# the path-block layout gives its fields: the kind, then for the tool-name
# records (152, 153) the short string (length byte and characters, quoted),
# for the block number (7) and the colour (151) x, y and the value as an
# integer, for every other record x, y and value as floats with 4 decimals.
# Argument: the file.
import struct
import sys

data = open(sys.argv[1], "rb").read()
out = []
for i in range(len(data) // 13):
    rec = data[i * 13:(i + 1) * 13]
    kind = rec[0]
    if kind in (152, 153):
        n = min(rec[1], 11)
        out.append("%d '%s'" % (kind, rec[2:2 + n].decode("latin-1")))
        continue
    x, y = struct.unpack_from("<ff", rec, 1)
    if kind in (7, 151):
        (v,) = struct.unpack_from("<i", rec, 9)
        out.append("%d %.4f %.4f %d" % (kind, x, y, v))
    else:
        (v,) = struct.unpack_from("<f", rec, 9)
        out.append("%d %.4f %.4f %.4f" % (kind, x, y, v))
sys.stdout.write("\n".join(out) + ("\n" if out else ""))
