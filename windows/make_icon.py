#!/usr/bin/env python3
"""Writes the program's icon (.ico) from the window's icon, a 24-bit BMP on
a cyan ground: the same picture, the ground see-through.

    make_icon.py medias/icon.bmp quovix.ico
"""
import struct
import sys

GROUND = (0, 255, 255)


def read_bmp(path):
    data = open(path, "rb").read()
    if data[:2] != b"BM":
        sys.exit(f"make_icon: {path} is no BMP")
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bits, compression = struct.unpack_from("<iiHHI", data, 18)
    if bits != 24 or compression != 0:
        sys.exit(f"make_icon: {path} is not an uncompressed 24-bit BMP")
    stride = (width * 3 + 3) & ~3
    rows = []  # top row first
    for y in range(abs(height)):
        row = height - 1 - y if height > 0 else y
        start = offset + row * stride
        rows.append([tuple(reversed(data[start + 3 * x:start + 3 * x + 3])) for x in range(width)])
    return width, abs(height), rows


def ico(width, height, rows):
    pixels = bytearray()
    mask = bytearray()
    mask_stride = ((width + 31) // 32) * 4
    for row in reversed(rows):  # bottom row first, as a DIB keeps them
        bits = bytearray(mask_stride)
        for x, (r, g, b) in enumerate(row):
            clear = (r, g, b) == GROUND
            pixels += bytes((b, g, r, 0 if clear else 255))
            if clear:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, width, 2 * height, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    image = header + pixels + mask
    entry = struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(image), 6 + 16)
    return struct.pack("<HHH", 0, 1, 1) + entry + image


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: make_icon.py ICON.bmp OUT.ico")
    open(sys.argv[2], "wb").write(ico(*read_bmp(sys.argv[1])))
