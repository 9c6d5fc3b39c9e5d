#!/usr/bin/env python3
"""The installer's side picture (164 x 314, a 24-bit BMP as NSIS wants it):
the game's icon on a night-blue gradient, from the data build's
128-pixel icon.

    make-side-picture.py ICON128.png OUT.bmp
"""
import struct
import sys
import zlib

WIDTH, HEIGHT = 164, 314
TOP, BOTTOM = (0x2A, 0x3A, 0x78), (0x10, 0x16, 0x34)  # night blue, under the warm tile


def read_rgba_png(path):
    """An 8-bit RGBA, non-interlaced PNG (what the data build writes) as rows of (r, g, b, a)."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit("make-side-picture: %s is not a PNG" % path)
    at, packed, width, height = 8, b"", 0, 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if (depth, colour, interlace) != (8, 6, 0):
                raise SystemExit("make-side-picture: %s is not 8-bit RGBA without interlace" % path)
        elif kind == b"IDAT":
            packed += body
        at += 12 + length
    raw, stride, rows, prior = zlib.decompress(packed), width * 4, [], bytearray(width * 4)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up, corner = prior[i], prior[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(line[x * 4:x * 4 + 4]) for x in range(width)])
        prior = line
    return rows


def main():
    icon = read_rgba_png(sys.argv[1])
    size = len(icon)
    left, top = (WIDTH - size) // 2, 48
    pixels = []
    for y in range(HEIGHT):
        t = y / (HEIGHT - 1)
        back = tuple(round(a + (b - a) * t) for a, b in zip(TOP, BOTTOM))
        row = []
        for x in range(WIDTH):
            colour = back
            if top <= y < top + size and left <= x < left + size:
                r, g, b, a = icon[y - top][x - left]
                colour = tuple((c * a + k * (255 - a)) // 255 for c, k in zip((r, g, b), back))
            row.append(colour)
        pixels.append(row)
    # BMP rows go bottom up, blue first, each padded to four bytes.
    stride = (WIDTH * 3 + 3) // 4 * 4
    body = b"".join(bytes(v for r, g, b in row for v in (b, g, r)).ljust(stride, b"\0") for row in reversed(pixels))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    with open(sys.argv[2], "wb") as f:
        f.write(header + info + body)


main()
