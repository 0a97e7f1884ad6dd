# Reads a vector file of 13-byte (kind, x, y, value) or 9-byte (kind, x, y)
# records with struct and prints one line per record: the kind and the bit
# patterns of the floats in hex. Arguments: width (13 or 9) and file.
import struct
import sys

width = int(sys.argv[1])
data = open(sys.argv[2], "rb").read()
fmt = "<BIII" if width == 13 else "<BII"
out = []
for i in range(len(data) // width):
    fields = struct.unpack_from(fmt, data, i * width)
    out.append(" ".join([str(fields[0])] + ["%08x" % v for v in fields[1:]]))
sys.stdout.write("\n".join(out) + ("\n" if out else ""))
