#!/usr/bin/env python3
# Tells whether a screenshot of the window (1024x768, the large layout) shows the
# settings panel's background picture: exit 0 when it does, 1 when the strip at the
# panel's left edge is bare. Used by scripts/test-packages to see that an installed
# komba-window found its pictures. Plain Python: reads 8-bit RGB(A) PNG itself.
import sys, zlib, struct
def load(path):
    data = open(path, 'rb').read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
    pos, idat, w = 8, b'', 0
    while pos < len(data):
        n, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b'IHDR':
            w, h, depth, colour = struct.unpack('>IIBB', body[:10])
            assert depth == 8 and colour in (2, 6), 'only 8-bit RGB(A)'
            bpp = 4 if colour == 6 else 3
        elif kind == b'IDAT':
            idat += body
        pos += 12 + n
    raw, stride, rows, prev = zlib.decompress(idat), w * bpp, [], bytearray(w * bpp)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c; pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line); prev = line
    return w, h, bpp, rows
w, h, bpp, rows = load(sys.argv[1])
if (w, h) != (1024, 768):
    sys.exit("%s: %dx%d is not the large layout this check knows" % (sys.argv[1], w, h))
# The settings panel's background picture (res/) fills the strip left of the
# captions; without the picture it is the window's black.
lit = sum(1 for y in range(80, 660) for x in range(794, 800) if any(rows[y][x * bpp:x * bpp + 3]))
total = (660 - 80) * 6
print("%s: %dx%d, panel strip %d of %d pixels drawn" % (sys.argv[1], w, h, lit, total))
sys.exit(0 if lit * 2 > total else 1)
