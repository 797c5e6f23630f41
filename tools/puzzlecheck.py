#!/usr/bin/env python3
"""Checks the sources of the shipped puzzle packages.

A package folder holds "index.json" (titles per locale, puzzle keys in order) and one text grid per
puzzle, "<key>.txt": one line per row, '#' for a filled cell and '.' for an empty one. Every puzzle
must be square with a board side of 10, 15, 20, 25 or 30 (the first two characters of its key),
and a line-by-line solver must determine every cell from the clues alone, which also proves the
solution unique.

    puzzlecheck.py [-v] FOLDER...   a package folder, or a folder of package folders

Exit status 0 when everything passes, 1 otherwise.
"""

import json
import os
import re
import sys

SIDES = (10, 15, 20, 25, 30)
LOCALES = ("en", "ko", "ja")
PKG_NAME_KEY = "__pkg_name__"
KEY_RE = re.compile(r"^(10|15|20|25|30)_[A-Za-z0-9_.-]+$")

UNKNOWN, EMPTY, FILLED = -1, 0, 1


def read_grid(path):
    """Rows of 0/1 from a text grid; raises ValueError on anything but '#' and '.'."""
    with open(path, encoding="utf-8") as f:
        lines = [line.rstrip("\r\n") for line in f]
    while lines and not lines[-1].strip():
        lines.pop()
    grid = []
    for n, line in enumerate(lines, 1):
        if set(line) - {"#", "."}:
            raise ValueError("%s:%d: only '#' and '.' are allowed" % (path, n))
        grid.append([1 if ch == "#" else 0 for ch in line])
    return grid


def line_clue(cells):
    """Run lengths of filled cells in order; an empty line gives [0]."""
    runs, k = [], 0
    for c in cells:
        if c:
            k += 1
        elif k:
            runs.append(k)
            k = 0
    if k:
        runs.append(k)
    return runs or [0]


def clues(grid):
    rows = [line_clue(r) for r in grid]
    cols = [line_clue([r[c] for r in grid]) for c in range(len(grid[0]) if grid else 0)]
    return rows, cols


def solve_line(clue, cells):
    """Intersection of every placement of the clue's blocks that agrees with the known cells.

    Returns the new cells (known ones kept, forced ones set), or None when no placement fits.
    """
    n = len(cells)
    blocks = [b for b in clue if b > 0]
    k = len(blocks)
    # fits[i][j]: cells i.. can hold blocks j.. (cell i starts free of the previous block).
    fits = [[False] * (k + 1) for _ in range(n + 2)]
    # A run of cells that may be empty, from i to the end.
    tail_empty = [True] * (n + 2)
    for i in range(n - 1, -1, -1):
        tail_empty[i] = tail_empty[i + 1] and cells[i] != FILLED
    # can_fill[i]: how many cells from i on could be filled without a break.
    can_fill = [0] * (n + 1)
    for i in range(n - 1, -1, -1):
        can_fill[i] = can_fill[i + 1] + 1 if cells[i] != EMPTY else 0

    def block_here(i, j):
        """Block j fits at i and the cell after it (if any) can be empty."""
        b = blocks[j]
        if i + b > n or can_fill[i] < b:
            return False
        return i + b == n or cells[i + b] != FILLED

    for i in range(n, -1, -1):
        fits[i][k] = tail_empty[i]
        for j in range(k - 1, -1, -1):
            ok = False
            if i < n and cells[i] != FILLED and fits[i + 1][j]:
                ok = True
            if not ok and block_here(i, j):
                end = i + blocks[j]
                ok = fits[end + 1][j + 1] if end < n else (j + 1 == k)
            fits[i][j] = ok
    if not fits[0][0]:
        return None

    can0 = [False] * n
    can1 = [False] * n
    reach = [[False] * (k + 1) for _ in range(n + 1)]
    reach[0][0] = True
    for i in range(n + 1):
        for j in range(k + 1):
            if not reach[i][j] or not fits[i][j]:
                continue
            if j == k:
                for t in range(i, n):
                    can0[t] = True
                continue
            if i < n and cells[i] != FILLED and fits[i + 1][j]:
                can0[i] = True
                reach[i + 1][j] = True
            if block_here(i, j):
                end = i + blocks[j]
                if end < n:
                    if fits[end + 1][j + 1]:
                        for t in range(i, end):
                            can1[t] = True
                        can0[end] = True
                        reach[end + 1][j + 1] = True
                elif j + 1 == k:
                    for t in range(i, end):
                        can1[t] = True
                    reach[n][k] = True
    out = list(cells)
    for t in range(n):
        if can0[t] and not can1[t]:
            out[t] = EMPTY
        elif can1[t] and not can0[t]:
            out[t] = FILLED
    return out


def solve(row_clues, col_clues):
    """Line-by-line solving to a fixpoint. Returns (cells, ok); ok is False on a contradiction."""
    h, w = len(row_clues), len(col_clues)
    board = [[UNKNOWN] * w for _ in range(h)]
    dirty_rows, dirty_cols = set(range(h)), set(range(w))
    while dirty_rows or dirty_cols:
        for r in sorted(dirty_rows):
            new = solve_line(row_clues[r], board[r])
            if new is None:
                return board, False
            for c in range(w):
                if new[c] != board[r][c]:
                    board[r][c] = new[c]
                    dirty_cols.add(c)
        dirty_rows = set()
        for c in sorted(dirty_cols):
            col = [board[r][c] for r in range(h)]
            new = solve_line(col_clues[c], col)
            if new is None:
                return board, False
            for r in range(h):
                if new[r] != col[r]:
                    board[r][c] = new[r]
                    dirty_rows.add(r)
        dirty_cols = set()
    return board, True


def check_grid(grid):
    """None when the grid is line-solvable, else the solver's partial board as text."""
    rows, cols = clues(grid)
    board, ok = solve(rows, cols)
    if ok and all(c != UNKNOWN for r in board for c in r):
        return None
    return "\n".join("".join("#" if c == FILLED else "." if c == EMPTY else "?" for c in r)
                     for r in board)


def check_package(folder, verbose=False):
    """List of error texts for one package folder."""
    errors = []
    name = os.path.basename(os.path.normpath(folder))
    try:
        with open(os.path.join(folder, "index.json"), encoding="utf-8") as f:
            index = json.load(f)
    except (OSError, ValueError) as e:
        return ["%s: index.json: %s" % (name, e)]
    if not isinstance(index, dict):
        return ["%s: index.json is not an object" % name]
    keys = None
    for loc in LOCALES:
        member = index.get(loc)
        if not isinstance(member, dict):
            errors.append("%s: no locale %s" % (name, loc))
            continue
        title = member.get(PKG_NAME_KEY)
        if not isinstance(title, str) or not title.strip():
            errors.append("%s/%s: no %s" % (name, loc, PKG_NAME_KEY))
        for k, v in member.items():
            if not isinstance(v, str) or not v.strip():
                errors.append("%s/%s: empty title for %s" % (name, loc, k))
        order = [k for k in member if k != PKG_NAME_KEY]
        if keys is None:
            keys = order
        elif order != keys:
            errors.append("%s/%s: puzzle keys differ from %s" % (name, loc, LOCALES[0]))
    keys = keys or []
    grids = {f[:-4] for f in os.listdir(folder) if f.endswith(".txt")}
    for extra in sorted(grids - set(keys)):
        errors.append("%s: %s.txt is not in index.json" % (name, extra))
    for key in keys:
        m = KEY_RE.match(key)
        if not m:
            errors.append("%s: bad puzzle key %r" % (name, key))
            continue
        side = int(m.group(1))
        path = os.path.join(folder, key + ".txt")
        if key not in grids:
            errors.append("%s: %s has no grid" % (name, key))
            continue
        try:
            grid = read_grid(path)
        except (OSError, ValueError) as e:
            errors.append(str(e))
            continue
        if len(grid) != side or any(len(r) != side for r in grid):
            errors.append("%s: %s is not %dx%d" % (name, key, side, side))
            continue
        if not any(c for r in grid for c in r):
            errors.append("%s: %s is blank" % (name, key))
            continue
        partial = check_grid(grid)
        if partial is not None:
            errors.append("%s: %s is not solvable line by line:\n%s" % (name, key, partial))
        elif verbose:
            print("ok %s/%s" % (name, key))
    return errors


def package_folders(path):
    if os.path.isfile(os.path.join(path, "index.json")):
        return [path]
    return sorted(os.path.join(path, d) for d in os.listdir(path)
                  if os.path.isfile(os.path.join(path, d, "index.json")))


def main(argv):
    verbose = "-v" in argv
    paths = [a for a in argv if a != "-v"]
    if not paths:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    errors, count = [], 0
    for p in paths:
        for folder in package_folders(p):
            errs = check_package(folder, verbose)
            errors += errs
            count += 1
    for e in errors:
        print(e)
    print("%d package(s), %d problem(s)" % (count, len(errors)))
    return 1 if errors or not count else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
