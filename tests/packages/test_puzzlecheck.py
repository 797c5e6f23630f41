#!/usr/bin/env python3
"""The puzzle checker against brute force: lines against every filling, small grids against
every grid."""

import itertools
import os
import random
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools"))
import puzzlecheck as pc  # noqa: E402

U, E, F = pc.UNKNOWN, pc.EMPTY, pc.FILLED


def brute_line(clue, cells):
    """Forced cells by enumerating every filling of the line."""
    n = len(cells)
    fits = [fill for fill in itertools.product((0, 1), repeat=n)
            if pc.line_clue(fill) == clue
            and all(c == U or c == v for c, v in zip(cells, fill))]
    if not fits:
        return None
    return [fits[0][t] if all(f[t] == fits[0][t] for f in fits) else cells[t] for t in range(n)]


def brute_solutions(rows, cols):
    h, w = len(rows), len(cols)
    row_options = [[fill for fill in itertools.product((0, 1), repeat=w)
                    if pc.line_clue(fill) == rows[r]] for r in range(h)]
    found = []
    for grid in itertools.product(*row_options):
        if all(pc.line_clue([grid[r][c] for r in range(h)]) == cols[c] for c in range(w)):
            found.append(grid)
    return found


class LineClues(unittest.TestCase):
    def test_cases(self):
        cases = [
            ([1, 1, 0, 1, 0, 0, 1, 1, 1, 1], [2, 1, 4]),
            ([0] * 10, [0]),
            ([1] * 10, [10]),
            ([0, 1, 0, 1, 0], [1, 1]),
        ]
        for cells, want in cases:
            self.assertEqual(pc.line_clue(cells), want, cells)


class LineSolver(unittest.TestCase):
    def test_examples(self):
        cases = [
            ([0], [U] * 5, [E] * 5),
            ([5], [U] * 5, [F] * 5),
            ([3], [U] * 5, [U, U, F, U, U]),
            ([2, 2], [U] * 5, [F, F, E, F, F]),
            ([1], [U, F, U, U], [E, F, E, E]),
            ([2], [F, F, F, U], None),
            ([1, 1], [U, E, U], [F, E, F]),
            ([0], [U, F, U], None),
        ]
        for clue, cells, want in cases:
            self.assertEqual(pc.solve_line(clue, cells), want, (clue, cells))

    def test_against_brute_force(self):
        rng = random.Random(7)
        for n in range(1, 11):
            for _ in range(300):
                truth = [rng.randint(0, 1) for _ in range(n)]
                clue = pc.line_clue(truth)
                # Known cells are taken from the truth, or at random so that contradictions occur.
                if rng.random() < 0.8:
                    cells = [v if rng.random() < 0.3 else U for v in truth]
                else:
                    cells = [rng.choice((U, U, E, F)) for _ in range(n)]
                self.assertEqual(pc.solve_line(clue, cells), brute_line(clue, cells),
                                 (clue, cells))


class GridSolver(unittest.TestCase):
    def test_against_brute_force(self):
        rng = random.Random(11)
        unique_seen = ambiguous_seen = 0
        for _ in range(400):
            n = rng.choice((3, 4, 5))
            grid = [[1 if rng.random() < 0.55 else 0 for _ in range(n)] for _ in range(n)]
            rows, cols = pc.clues(grid)
            board, ok = pc.solve(rows, cols)
            self.assertTrue(ok)
            sols = brute_solutions(rows, cols)
            # Every cell the solver fixes agrees with every solution.
            for s in sols:
                for r in range(n):
                    for c in range(n):
                        if board[r][c] != U:
                            self.assertEqual(board[r][c], s[r][c])
            determined = pc.check_grid(grid) is None
            if determined:
                self.assertEqual(len(sols), 1)
                unique_seen += 1
            elif len(sols) > 1:
                ambiguous_seen += 1
        self.assertGreater(unique_seen, 50)
        self.assertGreater(ambiguous_seen, 10)

    def test_unique_but_not_line_solvable_is_refused(self):
        # A grid with one solution that needs more than line-by-line reasoning.
        rng = random.Random(3)
        for _ in range(3000):
            grid = [[rng.randint(0, 1) for _ in range(5)] for _ in range(5)]
            rows, cols = pc.clues(grid)
            if len(brute_solutions(rows, cols)) == 1 and pc.check_grid(grid) is not None:
                return
        self.fail("no such grid found")

    def test_ambiguous_grid(self):
        grid = [[1, 0], [0, 1]]
        self.assertIsNotNone(pc.check_grid(grid))


class PackageCheck(unittest.TestCase):
    def test_rejects_bad_sources(self):
        import json
        import tempfile
        with tempfile.TemporaryDirectory() as d:
            pkg = os.path.join(d, "animals")
            os.mkdir(pkg)
            index = {loc: {"__pkg_name__": "T", "10_a": "A", "10_b": "B"} for loc in pc.LOCALES}
            index["ja"] = {"__pkg_name__": "T", "10_b": "B", "10_a": "A"}
            with open(os.path.join(pkg, "index.json"), "w") as f:
                json.dump(index, f)
            with open(os.path.join(pkg, "10_a.txt"), "w") as f:
                f.write("\n".join(["#" * 10] * 10) + "\n")
            with open(os.path.join(pkg, "10_b.txt"), "w") as f:
                f.write("\n".join(["#." * 5] * 10) + "\n")   # stripes: fine
            with open(os.path.join(pkg, "10_c.txt"), "w") as f:
                f.write("#\n")
            errors = pc.check_package(pkg)
            text = "\n".join(errors)
            self.assertIn("ja: puzzle keys differ", text)
            self.assertIn("10_c.txt is not in index.json", text)
            self.assertEqual(len(errors), 2, text)


if __name__ == "__main__":
    unittest.main()
