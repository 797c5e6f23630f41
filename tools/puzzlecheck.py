#!/usr/bin/env python3
"""Checks the sources of the shipped puzzle packages.

A package folder holds "index.json" (titles per locale, puzzle keys in order) and one text grid per
puzzle, "<key>.txt": one line per row, '#' for a filled cell and '.' for an empty one. Every puzzle
must be square with a board side of 10, 15, 20, 25 or 30 (the first two characters of its key),
and have exactly one solution for its clues. The clues and that decision come from the game's own
solver script (assets/solver.js, run by Node through tools/solvecheck.js), the one the puzzle
maker uses, so the build and the game agree on both.

    puzzlecheck.py [-v] [--node PATH] FOLDER...   a package folder, or a folder of package folders

Node is PATH, else $PULO_NODE, else "nodejs" or "node" on the PATH.
Exit status 0 when everything passes, 1 otherwise.
"""

import json
import os
import re
import shutil
import subprocess
import sys

SIDES = (10, 15, 20, 25, 30)
LOCALES = ("en", "ko", "ja")
PKG_NAME_KEY = "__pkg_name__"
KEY_RE = re.compile(r"^(10|15|20|25|30)_[A-Za-z0-9_.-]+$")

SOLVECHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "solvecheck.js")


def find_node(given=None):
    for cand in (given, os.environ.get("PULO_NODE"), shutil.which("nodejs"), shutil.which("node")):
        if cand:
            return cand
    raise OSError("no Node found (install nodejs or pass --node)")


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


def decide(paths, node=None):
    """The solver's answer for each grid file, in order (dicts as solvecheck.js prints them)."""
    if not paths:
        return []
    proc = subprocess.run([find_node(node), SOLVECHECK] + list(paths), capture_output=True, text=True)
    answers = [json.loads(line) for line in proc.stdout.splitlines() if line.strip()]
    if len(answers) != len(paths):
        raise OSError("solvecheck.js failed (status %d): %s" % (proc.returncode, proc.stderr.strip()))
    return answers


def partial_board(answer, side):
    cells = answer.get("cells") or ""
    if len(cells) != side * side:
        return ""
    chars = {"1": "#", "0": "."}
    return "\n".join("".join(chars.get(ch, "?") for ch in cells[r * side:(r + 1) * side])
                     for r in range(side))


def check_decisions(pending, node=None, verbose=False):
    """Error texts for the (package, key, side, path) grids that are not uniquely solvable."""
    errors = []
    for (name, key, side, _), answer in zip(pending, decide([p[3] for p in pending], node)):
        decision = answer.get("decision")
        if decision == "unique":
            if verbose:
                print("ok %s/%s (%d ms)" % (name, key, answer.get("ms", 0)))
            continue
        if "error" in answer:
            errors.append("%s: %s: %s" % (name, key, answer["error"]))
            continue
        where = ""
        if answer.get("x", -1) >= 0:
            where = ", see column %d, row %d" % (answer["x"], answer["y"])
        errors.append("%s: %s has no unique solution (%s%s):\n%s"
                      % (name, key, decision, where, partial_board(answer, side)))
    return errors


def check_package(folder, verbose=False, node=None):
    """List of error texts for one package folder."""
    errors, pending = check_sources(folder)
    return errors + check_decisions(pending, node, verbose)


def check_sources(folder):
    """Error texts for the package's files, and the grids to decide as (package, key, side, path)."""
    errors, pending = [], []
    name = os.path.basename(os.path.normpath(folder))
    try:
        with open(os.path.join(folder, "index.json"), encoding="utf-8") as f:
            index = json.load(f)
    except (OSError, ValueError) as e:
        return ["%s: index.json: %s" % (name, e)], []
    if not isinstance(index, dict):
        return ["%s: index.json is not an object" % name], []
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
        pending.append((name, key, side, path))
    return errors, pending


def package_folders(path):
    if os.path.isfile(os.path.join(path, "index.json")):
        return [path]
    return sorted(os.path.join(path, d) for d in os.listdir(path)
                  if os.path.isfile(os.path.join(path, d, "index.json")))


def main(argv):
    args = list(argv)
    verbose = "-v" in args
    if verbose:
        args.remove("-v")
    node = None
    if "--node" in args:
        i = args.index("--node")
        if i + 1 >= len(args):
            print(__doc__.strip(), file=sys.stderr)
            return 2
        node = args[i + 1]
        del args[i:i + 2]
    if not args:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    errors, pending, count = [], [], 0
    for p in args:
        for folder in package_folders(p):
            errs, grids = check_sources(folder)
            errors += errs
            pending += grids
            count += 1
    # One run of the solver for every grid of every package.
    try:
        errors += check_decisions(pending, node, verbose)
    except OSError as e:
        errors.append(str(e))
    for e in errors:
        print(e)
    print("%d package(s), %d problem(s)" % (count, len(errors)))
    return 1 if errors or not count else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
