#!/usr/bin/env python3
"""Turns a puzzle's text grid ('#' filled, '.' empty, one line per row) into its picture: an RGBA
PNG of one pixel per cell, opaque black where filled and fully transparent where empty (the game
reads only the alpha).

    grid2png.py GRID.txt OUT.png
"""

import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from puzzlecheck import read_grid  # noqa: E402

FILLED = b"\x00\x00\x00\xff"
EMPTY = b"\xff\xff\xff\x00"


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def encode_png(grid):
    h = len(grid)
    w = len(grid[0]) if h else 0
    # Filter type 0 (none) before every row.
    raw = b"".join(b"\x00" + b"".join(FILLED if c else EMPTY for c in row) for row in grid)
    ihdr = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    src, out = argv
    try:
        grid = read_grid(src)
    except (OSError, ValueError) as e:
        print("grid2png: %s" % e, file=sys.stderr)
        return 1
    if not grid or any(len(r) != len(grid[0]) for r in grid):
        print("grid2png: %s: rows of unequal length" % src, file=sys.stderr)
        return 1
    tmp = out + ".tmp"
    with open(tmp, "wb") as f:
        f.write(encode_png(grid))
    os.replace(tmp, out)  # no half-written picture survives an interrupted build
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
