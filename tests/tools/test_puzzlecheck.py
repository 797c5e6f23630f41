#!/usr/bin/env python3
"""The puzzle checker on package folders: bad sources are refused, and the solver's decision (run
under Node) refuses a puzzle without a unique solution. The solver itself is tested against brute
force in tests/solver.

    test_puzzlecheck.py [NODE]
"""

import json
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools"))
import puzzlecheck as pc  # noqa: E402

NODE = None


def write_package(folder, grids, index=None):
    """A package folder with the given {key: rows} grids; index.json lists them in order."""
    os.mkdir(folder)
    if index is None:
        member = {"__pkg_name__": "T"}
        member.update({k: k.upper() for k in grids})
        index = {loc: dict(member) for loc in pc.LOCALES}
    with open(os.path.join(folder, "index.json"), "w") as f:
        json.dump(index, f)
    for key, rows in grids.items():
        with open(os.path.join(folder, key + ".txt"), "w") as f:
            f.write("\n".join(rows) + "\n")


# Two filled cells on a diagonal: the other diagonal has the same clues.
AMBIGUOUS = ["#" + "." * 9, ".#" + "." * 8] + ["." * 10] * 8
# One solution that line solving alone does not reach (31 cells stay open; probing settles them).
NEEDS_SEARCH = [
    "....##..##", ".####.##..", "..#..#..#.", ".#.#..#...", "##..#..#..",
    "...####.#.", "##...##.#.", "#..#..##..", "##.#.##.##", "##.#.###..",
]


class PackageCheck(unittest.TestCase):
    def test_rejects_bad_sources(self):
        with tempfile.TemporaryDirectory() as d:
            pkg = os.path.join(d, "animals")
            index = {loc: {"__pkg_name__": "T", "10_a": "A", "10_b": "B"} for loc in pc.LOCALES}
            index["ja"] = {"__pkg_name__": "T", "10_b": "B", "10_a": "A"}
            write_package(pkg, {"10_a": ["#" * 10] * 10,
                                "10_b": ["#." * 5] * 10,   # stripes: fine
                                "10_c": ["#"]}, index)
            errors = pc.check_package(pkg, node=NODE)
            text = "\n".join(errors)
            self.assertIn("ja: puzzle keys differ", text)
            self.assertIn("10_c.txt is not in index.json", text)
            self.assertEqual(len(errors), 2, text)

    def test_decisions_of_the_solver(self):
        cases = [
            ("10_ambiguous", AMBIGUOUS, "has no unique solution (multiple, see column"),
            ("10_search", NEEDS_SEARCH, None),
            ("10_size", ["#" * 10] * 9, "is not 10x10"),
            ("10_blank", ["." * 10] * 10, "is blank"),
        ]
        with tempfile.TemporaryDirectory() as d:
            for key, rows, want in cases:
                pkg = os.path.join(d, key)
                write_package(pkg, {key: rows})
                text = "\n".join(pc.check_package(pkg, node=NODE))
                if want is None:
                    self.assertEqual(text, "", key)
                else:
                    self.assertIn(want, text, key)

    def test_main_over_a_folder_of_packages(self):
        with tempfile.TemporaryDirectory() as d:
            write_package(os.path.join(d, "good"), {"10_a": ["#" * 10] * 10})
            argv = ["--node", NODE] if NODE else []
            self.assertEqual(pc.main(argv + [d]), 0)
            write_package(os.path.join(d, "bad"), {"10_a": AMBIGUOUS})
            self.assertEqual(pc.main(argv + [d]), 1)


if __name__ == "__main__":
    if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        NODE = sys.argv.pop(1)
    unittest.main()
