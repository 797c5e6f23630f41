#!/usr/bin/env python3
"""Opens every package the build made, with the password the game derives, and checks it against
its sources: the index with titles in every locale, every picture square with a valid side and
equal to its grid, both icons.

    test_shipped_packages.py PACKAGE_DIR PUZZLE_DIR CMAKE_CACHE
"""

import base64
import hashlib
import json
import os
import re
import struct
import sys
import unittest
import zipfile
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import puzzlecheck as pc  # noqa: E402

ARGS = {}


def cache_value(cache, name):
    with open(cache, encoding="utf-8") as f:
        for line in f:
            m = re.match(r"^%s:[A-Z]+=(.*)$" % re.escape(name), line.rstrip("\n"))
            if m:
                return m.group(1)
    raise KeyError(name)


def package_password(salt, app_id, name):
    digest = hashlib.sha1((app_id + "." + name).encode("utf-8")).digest()
    return salt + base64.b64encode(digest).decode("ascii")


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc_ = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc_:
        return a
    return b if pb <= pc_ else c


def decode_png(data):
    """(width, height, colour type, rows of bytes) of an 8-bit, non-interlaced PNG."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, head = 8, b"", None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
            raise ValueError("bad chunk CRC")
        if kind == b"IHDR":
            head = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        pos += 12 + length
    w, h, depth, ctype, _, _, interlace = head
    if depth != 8 or interlace:
        raise ValueError("unsupported PNG")
    bpp = {6: 4, 2: 3, 0: 1, 4: 2}[ctype]
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            line[i] = (line[i] + (0, a, b, (a + b) // 2, paeth(a, b, c))[f]) & 0xFF
        rows.append(bytes(line))
        prev = line
    return w, h, ctype, rows


class ShippedPackages(unittest.TestCase):
    def setUp(self):
        self.pkg_dir = ARGS["pkg_dir"]
        self.sources = pc.package_folders(ARGS["puzzle_dir"])
        self.salt = cache_value(ARGS["cache"], "PULO_PKG_SALT")
        self.app_id = cache_value(ARGS["cache"], "PULO_APP_ID")

    def open_package(self, name):
        path = os.path.join(self.pkg_dir, name + ".pkg")
        self.assertTrue(os.path.isfile(path), "%s.pkg was not built" % name)
        z = zipfile.ZipFile(path)
        z.setpassword(package_password(self.salt, self.app_id, name).encode("ascii"))
        return z

    def test_the_packages_the_strip_needs_exist(self):
        names = {os.path.basename(s) for s in self.sources}
        for name in ("animals", "foods", "life", "travels", "winter", "user_puzzles", "more"):
            self.assertIn(name, names)
        puzzle_packages = [s for s in self.sources if any(f.endswith(".txt") for f in os.listdir(s))]
        self.assertGreaterEqual(len(puzzle_packages), 5)
        sides = set()
        for s in puzzle_packages:
            keys = [f for f in os.listdir(s) if f.endswith(".txt")]
            self.assertGreaterEqual(len(keys), 12, s)
            sides |= {int(k[:2]) for k in keys}
        self.assertEqual(sides, set(pc.SIDES))

    def test_every_package_opens_and_matches_its_sources(self):
        for src in self.sources:
            name = os.path.basename(src)
            with self.subTest(package=name):
                z = self.open_package(name)
                infos = {i.filename: i for i in z.infolist()}
                for info in infos.values():
                    self.assertTrue(info.flag_bits & 1, "%s/%s is not encrypted" % (name, info.filename))
                with open(os.path.join(src, "index.json"), encoding="utf-8") as f:
                    want_index = json.load(f)
                index = json.loads(z.read("index.json").decode("utf-8"))
                self.assertEqual(index, want_index)
                for loc in pc.LOCALES:
                    self.assertIsInstance(index[loc].get(pc.PKG_NAME_KEY), str)
                    self.assertTrue(index[loc][pc.PKG_NAME_KEY])
                keys = [k for k in index["en"] if k != pc.PKG_NAME_KEY]
                for loc in pc.LOCALES:
                    self.assertEqual([k for k in index[loc] if k != pc.PKG_NAME_KEY], keys)
                expected = {"index.json", "icon.png", "icon_pressed.png"} | {k + ".png" for k in keys}
                self.assertEqual(set(infos), expected)
                for key in keys:
                    w, h, ctype, rows = decode_png(z.read(key + ".png"))
                    self.assertEqual(ctype, 6, key)
                    self.assertEqual(w, h, key)
                    self.assertIn(w, pc.SIDES, key)
                    self.assertEqual(w, int(key[:2]), key)
                    grid = pc.read_grid(os.path.join(src, key + ".txt"))
                    cells = [[1 if rows[y][x * 4 + 3] else 0 for x in range(w)] for y in range(h)]
                    self.assertEqual(cells, grid, key)
                    self.assertTrue(all(rows[y][x * 4 + 3] in (0, 255)
                                        for y in range(h) for x in range(w)), key)
                for icon in ("icon.png", "icon_pressed.png"):
                    w, h, _, _ = decode_png(z.read(icon))
                    self.assertEqual((w, h), (256, 256), icon)
                self.assertNotEqual(z.read("icon.png"), z.read("icon_pressed.png"))

    def test_a_wrong_password_is_refused(self):
        src = self.sources[0]
        name = os.path.basename(src)
        z = self.open_package(name)
        z.setpassword(package_password(self.salt, self.app_id, name + "x").encode("ascii"))
        with self.assertRaises(RuntimeError):
            z.read("index.json")


if __name__ == "__main__":
    if len(sys.argv) != 4:
        print(__doc__.strip(), file=sys.stderr)
        sys.exit(2)
    ARGS.update(pkg_dir=sys.argv[1], puzzle_dir=sys.argv[2], cache=sys.argv[3])
    unittest.main(argv=sys.argv[:1])
