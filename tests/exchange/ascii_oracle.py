# Two independent readers for the ASCII record format tests, printing the
# same normalised lines so that their outputs compare:
#   job FILE   a 13-byte vector file (struct): the records the format
#              carries, numbers "%.3f", colour records (151) with the colour
#              the format keeps (its 16-colour table), a 152/153 pair as one
#              name line (ten characters of each string to its first NUL).
#   text FILE  an ASCII record file: one line per record line, the code
#              mapped back to its kind, numbers taken as any run of
#              digits, signs and points, W3 lines as name lines.
import re
import struct
import sys

CODES = {0: "F0", 1: "R0", 5: "R1", 10: "PE", 11: "PA", 12: "P3", 13: "KR", 14: "B1", 15: "B2",
         16: "BE", 17: "ST", 18: "SP", 128: "BT", 150: "W1", 151: "W2", 155: "W6", 156: "W7", 157: "W8"}
KINDS = {v: k for k, v in CODES.items()}
TABLE = [0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x000080, 0xC0C0C0,
         0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF]


def kept_colour(rgb):
    return rgb if rgb in TABLE[:15] else 0xFFFFFF


def name_piece(rec):
    n = min(rec[1], 10)
    s = rec[2:2 + n]
    cut = len(s)
    for i, b in enumerate(s):
        if b < 32:
            cut = i
            break
    return s[:cut].decode("latin-1")


def job(path):
    data = open(path, "rb").read()
    recs = [data[i * 13:(i + 1) * 13] for i in range(len(data) // 13)]
    out = []
    i = 0
    while i < len(recs):
        rec = recs[i]
        kind = rec[0]
        if kind == 152:
            name = name_piece(rec)
            if i + 1 < len(recs) and recs[i + 1][0] == 153:
                name += name_piece(recs[i + 1])
                i += 1
            out.append("NAME '%s'" % name)
        elif kind in CODES:
            x, y = struct.unpack_from("<ff", rec, 1)
            if kind == 151:
                (v,) = struct.unpack_from("<i", rec, 9)
                out.append("%d %.3f %.3f #%06x" % (kind, x, y, kept_colour(v)))
            else:
                (v,) = struct.unpack_from("<f", rec, 9)
                out.append("%d %.3f %.3f %.3f" % (kind, x, y, v))
        i += 1
    return out


def text(path):
    data = open(path, "rb").read().decode("latin-1")
    assert "\n" not in data.replace("\r\n", ""), "lines end in CR LF"
    out = []
    for line in data.split("\r\n"):
        if not line:
            continue
        code = line[:2]
        if code == "W3":
            out.append("NAME '%s'" % line[3:])
            continue
        kind = KINDS[code]
        nums = re.findall(r"[-+.0-9]+", line[2:])
        assert len(nums) == 3, line
        if kind == 151:
            out.append("%d %.3f %.3f #%06x" % (kind, float(nums[0]), float(nums[1]), TABLE[int(nums[2])]))
        else:
            out.append("%d %.3f %.3f %.3f" % (kind, float(nums[0]), float(nums[1]), float(nums[2])))
    return out


lines = job(sys.argv[2]) if sys.argv[1] == "job" else text(sys.argv[2])
sys.stdout.write("\n".join(lines) + ("\n" if lines else ""))
