#!/usr/bin/env python3
"""Compares two 8-bit PNG pictures channel by channel.

usage: compare_png.py A.png B.png TOLERANCE
Exits 0 when both have the same size and no channel differs by more than
TOLERANCE (in 1/255 steps), 1 otherwise. Standard library only, so that the
build needs no imaging package.
"""
import struct
import sys
import zlib

CHANNELS = {0: 1, 2: 3, 4: 2, 6: 4}  # colour type -> samples per pixel


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, idat, header = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in CHANNELS or interlace:
        raise ValueError(f"{path}: only 8-bit, non-interlaced grey/RGB/RGBA PNGs are read")
    bpp = CHANNELS[colour]
    raw = zlib.decompress(b"".join(idat))
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, row = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = row[i - bpp] if i >= bpp else 0
            b = prev[i]
            if kind == 1:
                row[i] = (row[i] + a) & 255
            elif kind == 2:
                row[i] = (row[i] + b) & 255
            elif kind == 3:
                row[i] = (row[i] + ((a + b) >> 1)) & 255
            elif kind == 4:
                c = prev[i - bpp] if i >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(row)
        prev = row
    return width, height, bpp, b"".join(rows)


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__.strip().splitlines()[2])
    first, second, tolerance = read_png(argv[1]), read_png(argv[2]), int(argv[3])
    if first[:3] != second[:3]:
        print(f"different sizes or channels: {first[:3]} and {second[:3]}")
        return 1
    worst = max((abs(x - y) for x, y in zip(first[3], second[3])), default=0)
    over = sum(1 for x, y in zip(first[3], second[3]) if abs(x - y) > tolerance)
    print(f"{first[0]}x{first[1]}: largest channel difference {worst}/255, {over} samples above {tolerance}")
    return 0 if over == 0 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
