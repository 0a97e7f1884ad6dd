# Reads Baublys engraving files on its own and prints what they hold, one
# line per record or command, for the tests to compare:
#   tk3 FILE: "kind x y z" of each 13-byte record (floats with %g)
#   dig FILE: "G x y flag" of each point record (0.01 mm units), "#" for the
#             end record, "unused N" when bytes 9-28 / 1-29 carry data
#   3 FILE:   "name NAME", each command after 0x1C 0xC7, "end" after a
#             correct end sequence
import struct
import sys

mode, path = sys.argv[1], sys.argv[2]
data = open(path, "rb").read()
out = []
if mode == "tk3":
    for i in range(len(data) // 13):
        kind, x, y, z = struct.unpack_from("<Bfff", data, i * 13)
        out.append("%d %g %g %g" % (kind, x, y, z))
    if len(data) % 13:
        out.append("rest %d" % (len(data) % 13))
elif mode == "dig":
    for i in range(len(data) // 30):
        rec = data[i * 30:(i + 1) * 30]
        if rec[0:1] == b"#":
            out.append("#")
            if any(rec[1:30]):
                out.append("unused %d" % sum(1 for b in rec[1:30] if b))
            continue
        tag, x, y = struct.unpack_from("<cii", rec, 0)
        out.append("%s %d %d %d" % (tag.decode("latin-1"), x, y, rec[29]))
        if any(rec[9:29]):
            out.append("unused %d" % sum(1 for b in rec[9:29] if b))
    if len(data) % 30:
        out.append("rest %d" % (len(data) % 30))
elif mode == "3":
    end = b"\x1c\xa30\x1c\xff\x1a\r\n"
    if not data.startswith(b"\xc23 "):
        out.append("bad header")
    body = data[3:]
    ended = body.endswith(end)
    if ended:
        body = body[: -len(end)]
    parts = body.split(b"\x1c\xc7")
    out.append("name " + parts[0].decode("latin-1"))
    for p in parts[1:]:
        out.append(p.decode("latin-1"))
    if ended:
        out.append("end")
sys.stdout.write("\n".join(out) + ("\n" if out else ""))
