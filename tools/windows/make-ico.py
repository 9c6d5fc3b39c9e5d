#!/usr/bin/env python3
"""Packs PNG pictures of one icon at several sizes into a Windows .ico.

    make-ico.py OUT.ico SIZE1.png SIZE2.png ...

Each picture goes in as it is (PNG entries, which Windows reads since Vista),
so the sizes the data build drew are the ones Explorer shows.
"""
import struct
import sys


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise SystemExit("make-ico: not a PNG")
    return struct.unpack(">II", data[16:24])


def main():
    out, pictures = sys.argv[1], sys.argv[2:]
    images = []
    for path in pictures:
        with open(path, "rb") as f:
            data = f.read()
        width, height = png_size(data)
        if width > 256 or height > 256:
            raise SystemExit("make-ico: %s is larger than 256 pixels" % path)
        images.append((width, height, data))
    images.sort(key=lambda image: image[0])
    # ICONDIR, then one ICONDIRENTRY per picture (256 is written as 0), then the pictures.
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries, blobs = b"", b""
    for width, height, data in images:
        entries += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(data), offset)
        blobs += data
        offset += len(data)
    with open(out, "wb") as f:
        f.write(header + entries + blobs)


main()
