// The solver against brute force: every picture of every board up to 4 x 4 (so every clue set
// that has a picture, with its exact count of pictures), random 5 x 5 and 6 x 6 pictures counted
// by enumerating row fillings, and clue sets that no picture has.
"use strict";
const assert = require("assert");
const path = require("path");
const S = require(path.join(__dirname, "../../assets/solver.js"));
const { random } = require(path.join(__dirname, "../../tools/solvercorpus.js"));

function key(rows, cols) {
    return JSON.stringify([rows, cols]);
}

function gridOf(bits, h, w) {
    const g = [];
    for (let r = 0; r < h; ++r) {
        const row = [];
        for (let c = 0; c < w; ++c) row.push((bits / 2 ** (r * w + c)) & 1);
        g.push(row);
    }
    return g;
}

function text(grid) {
    return grid.map((r) => r.join("")).join("");
}

// Checks one decision against the full list of pictures that have these clues.
function checkAgainst(rows, cols, pictures, label) {
    const res = S.solve(rows, cols, { budgetMs: 60000 });
    const h = rows.length;
    const w = cols.length;
    assert.strictEqual(res.cells.length, h * w, label);
    const want = pictures.length === 0 ? "none" : pictures.length === 1 ? "unique" : "multiple";
    assert.strictEqual(res.decision, want, label + " " + res.decision);
    // Every decided cell holds in every picture; a unique answer is the picture itself.
    for (const p of pictures) {
        for (let q = 0; q < h * w; ++q) {
            if (res.cells[q] === "1" || res.cells[q] === "0") assert.strictEqual(res.cells[q], p[q], label + " cell " + q);
        }
    }
    if (want === "unique") assert.strictEqual(res.cells, pictures[0], label);
    if (want === "multiple") {
        assert.ok(res.x >= 0 && res.x < w && res.y >= 0 && res.y < h, label + " pointed cell");
        const q = res.y * w + res.x;
        assert.ok(pictures.some((p) => p[q] === "1") && pictures.some((p) => p[q] === "0"), label + " pointed cell differs");
        assert.strictEqual(res.cells[q], "-", label);
    }
    if (want === "unique") assert.deepStrictEqual([res.x, res.y], [-1, -1], label);
    return want;
}

function allBoards(maxH, maxW) {
    const seen = { unique: 0, multiple: 0 };
    for (let h = 1; h <= maxH; ++h) {
        for (let w = 1; w <= maxW; ++w) {
            const byClues = new Map();
            for (let bits = 0; bits < 2 ** (h * w); ++bits) {
                const g = gridOf(bits, h, w);
                const cl = S.cluesOf(g);
                const k = key(cl.rows, cl.cols);
                if (!byClues.has(k)) byClues.set(k, { cl, pictures: [] });
                byClues.get(k).pictures.push(text(g));
            }
            for (const { cl, pictures } of byClues.values()) {
                seen[checkAgainst(cl.rows, cl.cols, pictures, h + "x" + w + " " + JSON.stringify(cl))]++;
            }
        }
    }
    assert.ok(seen.unique > 1000 && seen.multiple > 100, JSON.stringify(seen));
    return seen;
}

// All fillings of one line with the given clue.
function lineFillings(clue, n) {
    const out = [];
    for (let bits = 0; bits < 2 ** n; ++bits) {
        const cells = [];
        for (let i = 0; i < n; ++i) cells.push((bits >> i) & 1);
        if (JSON.stringify(S.lineClue(cells)) === JSON.stringify(clue)) out.push(cells);
    }
    return out;
}

function picturesOf(rows, cols) {
    const h = rows.length;
    const w = cols.length;
    const options = rows.map((c) => lineFillings(c, w));
    const out = [];
    const grid = [];
    (function place(r) {
        if (r === h) {
            const cl = S.cluesOf(grid);
            if (key(cl.rows, cl.cols) === key(rows, cols)) out.push(text(grid));
            return;
        }
        for (const o of options[r]) {
            grid.push(o);
            place(r + 1);
            grid.pop();
        }
    })(0);
    return out;
}

function randomBoards() {
    const next = random(7);
    const seen = { unique: 0, multiple: 0, none: 0 };
    for (const side of [5, 6]) {
        for (let i = 0; i < 150; ++i) {
            const density = 0.3 + next() * 0.4;
            const g = [];
            for (let r = 0; r < side; ++r) g.push(Array.from({ length: side }, () => (next() < density ? 1 : 0)));
            const cl = S.cluesOf(g);
            seen[checkAgainst(cl.rows, cl.cols, picturesOf(cl.rows, cl.cols), "random " + text(g))]++;
        }
    }
    assert.ok(seen.unique > 20 && seen.multiple > 20, JSON.stringify(seen));
}

// Clue sets without any picture: mixed from two pictures, or plainly impossible.
function impossible() {
    const cases = [
        [[[1]], [[0]]],
        [[[2]], [[1], [0]]],
        [[[3]], [[1], [1]]],
        [[[1], [1]], [[2], [2]]],
        [[[1, 1]], [[1], [1]]],
        [[[0], [0]], [[0], [1]]],
    ];
    const next = random(9);
    for (let i = 0; i < 100; ++i) {
        const a = S.cluesOf(gridOf(Math.floor(next() * 2 ** 16), 4, 4));
        const b = S.cluesOf(gridOf(Math.floor(next() * 2 ** 16), 4, 4));
        cases.push([a.rows, b.cols]);
    }
    for (const [rows, cols] of cases) {
        const pictures = picturesOf(rows, cols);
        checkAgainst(rows, cols, pictures, "mixed " + key(rows, cols));
    }
}

// The line solver alone against every filling of short lines with known cells.
function lines() {
    const next = random(5);
    for (let n = 1; n <= 12; ++n) {
        const ls = new S.LineSolver(n, n);
        const bits = new S.BitLineSolver(n);
        for (let t = 0; t < 400; ++t) {
            const truth = Array.from({ length: n }, () => (next() < 0.5 ? 1 : 0));
            const clue = S.lineClue(truth);
            const line = new Uint8Array(n);
            for (let i = 0; i < n; ++i) {
                const pick = next();
                // Known cells from the truth mostly, sometimes at random so that contradictions occur.
                line[i] = pick < 0.6 ? S.UNKNOWN : pick < 0.9 ? (truth[i] ? S.FILLED : S.EMPTY) : next() < 0.5 ? S.FILLED : S.EMPTY;
            }
            const fits = lineFillings(clue, n).filter((f) => f.every((v, i) => line[i] & (v ? S.FILLED : S.EMPTY)));
            const before = Array.from(line);
            const blocks = clue.filter((x) => x > 0);
            for (const solver of [ls, bits]) {
                const out = Uint8Array.from(before);
                assert.strictEqual(solver.solve(blocks, Uint8Array.from(before), n, true), fits.length > 0, "fits " + JSON.stringify([clue, before]));
                const ok = solver.solve(blocks, out, n);
                assert.strictEqual(ok, fits.length > 0, JSON.stringify([clue, before]));
                if (!ok) continue;
                for (let i = 0; i < n; ++i) {
                    let want = 0;
                    for (const f of fits) want |= f[i] ? S.FILLED : S.EMPTY;
                    assert.strictEqual(out[i], want, JSON.stringify([clue, before, i]));
                }
            }
        }
    }
}

// The bit-mask line solver on lines up to the longest board side, against the other one (both
// checked against every filling above), with some cells decided at random so that many lines do
// not fit.
function longLines() {
    const next = random(11);
    const ls = new S.LineSolver(30, 30);
    const bits = new S.BitLineSolver(30);
    const seen = { fits: 0, not: 0 };
    for (let n = 13; n <= 30; ++n) {
        for (let t = 0; t < 400; ++t) {
            const density = 0.2 + next() * 0.6;
            const clue = S.lineClue(Array.from({ length: n }, () => (next() < density ? 1 : 0)));
            const blocks = clue.filter((x) => x > 0);
            const known = next() * 0.5;
            const line = Uint8Array.from({ length: n }, () => (next() < known ? (next() < 0.5 ? S.FILLED : S.EMPTY) : S.UNKNOWN));
            const want = Uint8Array.from(line);
            const got = Uint8Array.from(line);
            const fits = ls.solve(blocks, want, n);
            assert.strictEqual(bits.solve(blocks, Uint8Array.from(line), n, true), fits, JSON.stringify([clue, Array.from(line)]));
            assert.strictEqual(bits.solve(blocks, got, n), fits, JSON.stringify([clue, Array.from(line)]));
            if (fits) assert.deepStrictEqual(Array.from(got), Array.from(want), JSON.stringify([clue, Array.from(line)]));
            seen[fits ? "fits" : "not"]++;
        }
    }
    assert.ok(seen.fits > 1000 && seen.not > 1000, JSON.stringify(seen));
}

lines();
longLines();
console.log("lines ok");
console.log("every board up to 4 x 4:", JSON.stringify(allBoards(4, 4)));
randomBoards();
console.log("random 5 x 5 and 6 x 6 ok");
impossible();
console.log("clue sets without a picture ok");
