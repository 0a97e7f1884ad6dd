#!/usr/bin/python3
"""Pictures whose headers name more pixels than a relief or raster holds,
with small bodies (pixel bombs), and the pictures beside them that a reader
must still take: written byte by byte (PNG chunks, GIF blocks, BMP, PCX and
TIFF headers) or by PIL and patched in their frame headers (JPEG, GIF).

  picture_bombs.py make DIR   writes into DIR (sizes "w h" in names.txt):
    grey30000.png      8-bit grey 30000 x 30000, IDAT the 900,030,000 zero
                       bytes of its rows deflated (about 875 KB)
    bits32768.png      1-bit grey 32768 x 32768, a few bytes of IDAT
    inflate.png        8-bit grey 1 x 1 whose IDAT inflates to 512 MiB of
                       zeros (beyond the two bytes of its one row)
    screen.gif         a 1 x 1 frame on a screen of 32768 x 32768
    frame.gif          a frame of 65535 x 65535 on a screen of 16 x 16
    later.gif          a whole 16 x 16 frame, then a frame of 65535 x 65535
                       with 50 KB of code bytes, then the trailer
    sof.jpg            baseline, its frame header patched to 65500 x 65500
    progressive.jpg    progressive, patched to 30000 x 30000
    wide.bmp           24-bit 30000 x 30000, 100 bytes of pixels
    big.pcx            8-bit 65534 x 65535, header and a few runs
    big.tif            8-bit grey 30000 x 30000, one deflated strip of 16 bytes
"""
import io
import struct
import sys
import zlib

from PIL import Image


def chunk(kind, data):
    body = kind + data
    return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)


def zeros_zlib(n):
    """A zlib stream of n zero bytes without compressing them all: one
    segment of 1 MiB (deflated alone, ending on a full flush, so that it
    stands on its own) repeated, the rest, an empty final block and the
    check sum (of n zeros: A = 1, B = n)."""
    mib = 1 << 20

    def segment(k):
        c = zlib.compressobj(9, zlib.DEFLATED, -15)
        return c.compress(bytes(k)) + c.flush(zlib.Z_FULL_FLUSH)

    out = bytearray(b'\x78\xda')
    whole, rest = divmod(n, mib)
    if whole:
        out += segment(mib) * whole
    if rest:
        out += segment(rest)
    out += b'\x03\x00'
    out += struct.pack('>I', ((n % 65521) << 16) | 1)
    return bytes(out)


def png(width, height, depth, colour, idat):
    ihdr = struct.pack('>IIBBBBB', width, height, depth, colour, 0, 0, 0)
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr) + chunk(b'IDAT', idat) + chunk(b'IEND', b'')


def gif_blocks(data):
    """Where the first image descriptor of a GIF starts."""
    at = 13
    if data[10] & 0x80:
        at += 3 << ((data[10] & 7) + 1)
    while data[at] == 0x21:
        at += 2
        while data[at]:
            at += data[at] + 1
        at += 1
    assert data[at] == 0x2C
    return at


def pil_gif(w, h):
    im = Image.new('P', (w, h))
    im.putpalette([v for i in range(4) for v in (i * 60, 255 - i * 60, i * 20)])
    im.putdata([(x + y) % 4 for y in range(h) for x in range(w)])
    b = io.BytesIO()
    im.save(b, 'GIF')
    return bytearray(b.getvalue())


def pil_jpeg(progressive):
    im = Image.new('L', (16, 16))
    im.putdata([(x * 16 + y * 8) % 256 for y in range(16) for x in range(16)])
    b = io.BytesIO()
    im.save(b, 'JPEG', quality=90, progressive=progressive)
    return bytearray(b.getvalue())


def patch_sof(data, marker, width, height):
    at = data.index(bytes([0xFF, marker]))
    data[at + 5:at + 9] = struct.pack('>HH', height, width)
    return bytes(data)


def tiff(width, height, strip):
    entries = [(256, 4, width), (257, 4, height), (258, 3, 8), (259, 3, 8), (262, 3, 1),
               (273, 4, 0), (277, 3, 1), (278, 4, height), (279, 4, len(strip))]
    ifd_at = 8
    data_at = ifd_at + 2 + 12 * len(entries) + 4
    out = bytearray(b'II*\x00' + struct.pack('<I', ifd_at))
    out += struct.pack('<H', len(entries))
    for tag, kind, value in entries:
        if tag == 273:
            value = data_at
        if kind == 3:
            out += struct.pack('<HHIHH', tag, kind, 1, value, 0)
        else:
            out += struct.pack('<HHII', tag, kind, 1, value)
    out += struct.pack('<I', 0)
    return bytes(out) + strip


def make(d):
    files = {}
    files['grey30000.png'] = (png(30000, 30000, 8, 0, zeros_zlib(30000 * 30001)), 30000, 30000)
    files['bits32768.png'] = (png(32768, 32768, 1, 0, zlib.compress(bytes(4097) * 4)), 32768, 32768)
    files['inflate.png'] = (png(1, 1, 8, 0, zeros_zlib(512 << 20)), 1, 1)

    screen = pil_gif(1, 1)
    screen[6:10] = struct.pack('<HH', 32768, 32768)
    files['screen.gif'] = (bytes(screen), 32768, 32768)
    frame = pil_gif(16, 16)
    at = gif_blocks(frame)
    frame[at + 5:at + 9] = struct.pack('<HH', 65535, 65535)
    files['frame.gif'] = (bytes(frame), 65535, 65535)
    later = pil_gif(16, 16)
    assert later[-1] == 0x3B
    second = b'\x2c' + struct.pack('<HHHH', 0, 0, 65535, 65535) + b'\x00\x08'
    second += (b'\xff' + bytes(255)) * 200 + b'\x00'
    files['later.gif'] = (bytes(later[:-1]) + second + b'\x3b', 16, 16)

    files['sof.jpg'] = (patch_sof(pil_jpeg(False), 0xC0, 65500, 65500), 65500, 65500)
    files['progressive.jpg'] = (patch_sof(pil_jpeg(True), 0xC2, 30000, 30000), 30000, 30000)

    bmp = b'BM' + struct.pack('<IHHI', 54 + 100, 0, 0, 54)
    bmp += struct.pack('<IiiHHIIiiII', 40, 30000, 30000, 1, 24, 0, 0, 2835, 2835, 0, 0)
    files['wide.bmp'] = (bmp + bytes(100), 30000, 30000)

    pcx = bytearray(128)
    pcx[0:4] = bytes([10, 5, 1, 8])
    pcx[4:12] = struct.pack('<HHHH', 0, 0, 65533, 65534)
    pcx[12:16] = struct.pack('<HH', 300, 300)
    pcx[65] = 1
    pcx[66:68] = struct.pack('<H', 65534)
    files['big.pcx'] = (bytes(pcx) + b'\xff\x00' * 20, 65534, 65535)

    files['big.tif'] = (tiff(30000, 30000, zlib.compress(bytes(30001))[:16]), 30000, 30000)

    with open(d + '/names.txt', 'w') as names:
        for name, (data, w, h) in files.items():
            assert len(data) < 1000000, name
            with open(d + '/' + name, 'wb') as f:
                f.write(data)
            names.write('%s %d %d %d\n' % (name, w, h, len(data)))


if __name__ == '__main__':
    if sys.argv[1] == 'make':
        make(sys.argv[2])
