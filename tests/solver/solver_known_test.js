// Known decisions at every board side: pictures with one solution and pictures with a switch of
// two diagonal pairs (so at least two solutions), every shipped puzzle, and the time budget.
"use strict";
const assert = require("assert");
const fs = require("fs");
const path = require("path");
const S = require(path.join(__dirname, "../../assets/solver.js"));
const { corpus, DEFAULTS } = require(path.join(__dirname, "../../tools/solvercorpus.js"));

const SIDES = [10, 15, 20, 25, 30];

function picture(n, filled) {
    const g = [];
    for (let r = 0; r < n; ++r) g.push(Array.from({ length: n }, (_, c) => (filled(r, c, n) ? 1 : 0)));
    return g;
}

function text(grid) {
    return grid.map((r) => r.join("")).join("");
}

// A switch: (a, a) and (a + 1, a + 1) filled, (a, a + 1) and (a + 1, a) empty, nothing else in
// those rows and columns that tells the two diagonals apart.
const isSwitch = (r, c, a) => (r === a && c === a) || (r === a + 1 && c === a + 1);

const UNIQUE = {
    full: () => 1,
    triangle: (r, c) => c >= r,
    frame: (r, c, n) => r === 0 || c === 0 || r === n - 1 || c === n - 1,
    cross: (r, c, n) => r === n >> 1 || c === n >> 1,
    "frame and stripes": (r, c, n) => r === 0 || r === n - 1 || c === 0 || c === n - 1 || (r % 2 === 0 && c > 1 && c < n - 2),
};
const MULTIPLE = {
    "two cells": (r, c) => isSwitch(r, c, 0),
    "frame with a switch": (r, c, n) => r === 0 || c === 0 || r === n - 1 || c === n - 1 || isSwitch(r, c, 2),
    "two switches": (r, c, n) => isSwitch(r, c, 1) || isSwitch(r, c, n - 4),
    "cross with a switch": (r, c, n) => r === n >> 1 || c === n >> 1 || isSwitch(r, c, 1),
};

for (const n of SIDES) {
    for (const [name, rule] of Object.entries(UNIQUE)) {
        const g = picture(n, rule);
        const cl = S.cluesOf(g);
        const res = S.solve(cl.rows, cl.cols);
        assert.strictEqual(res.decision, "unique", n + " " + name);
        assert.strictEqual(res.cells, text(g), n + " " + name);
        assert.strictEqual(S.answerUrl(res), "pulo://r/" + text(g) + "/", n + " " + name);
    }
    for (const [name, rule] of Object.entries(MULTIPLE)) {
        const g = picture(n, rule);
        const cl = S.cluesOf(g);
        const res = S.solve(cl.rows, cl.cols);
        assert.strictEqual(res.decision, "multiple", n + " " + name);
        // The pointed-out cell is one of a switch, and undecided in the answer.
        assert.ok(res.x >= 0 && res.y >= 0, n + " " + name);
        const q = res.y * n + res.x;
        assert.strictEqual(res.cells[q], "-", n + " " + name);
        // Whatever is decided is the picture's (it is one of the solutions).
        for (let i = 0; i < n * n; ++i) if (res.cells[i] !== "-") assert.strictEqual(res.cells[i], text(g)[i], n + " " + name);
        assert.ok(S.answerUrl(res).endsWith("/" + res.x + "," + res.y), n + " " + name);
    }
}
console.log("known pictures of every side ok");

// Every shipped puzzle has exactly its own picture as the solution.
const puzzles = path.join(__dirname, "../../puzzles");
let shipped = 0;
for (const pkg of fs.readdirSync(puzzles)) {
    const dir = path.join(puzzles, pkg);
    if (!fs.existsSync(path.join(dir, "index.json"))) continue;
    for (const f of fs.readdirSync(dir).filter((f) => f.endsWith(".txt"))) {
        const rows = fs.readFileSync(path.join(dir, f), "utf8").split("\n").filter((l) => l.length);
        const g = rows.map((l) => Array.from(l, (ch) => (ch === "#" ? 1 : 0)));
        const cl = S.cluesOf(g);
        const res = S.solve(cl.rows, cl.cols);
        assert.strictEqual(res.decision, "unique", pkg + "/" + f);
        assert.strictEqual(res.cells, text(g), pkg + "/" + f);
        ++shipped;
    }
}
assert.ok(shipped > 50, "shipped puzzles found: " + shipped);
console.log(shipped + " shipped puzzles unique");

// Out of time: "undetermined" with a pointed-out cell, and only cells that hold.
{
    const g = corpus(2, 30, 0.5, DEFAULTS.seed)[1];
    const cl = S.cluesOf(g);
    const res = S.solve(cl.rows, cl.cols, { budgetMs: 0 });
    assert.strictEqual(res.decision, "undetermined");
    assert.ok(res.x >= 0 && res.x < 30 && res.y >= 0 && res.y < 30, JSON.stringify([res.x, res.y]));
    assert.ok(res.cells.includes("-"));
    for (let i = 0; i < 900; ++i) if (res.cells[i] !== "-") assert.strictEqual(res.cells[i], text(g)[i]);
}

// Rectangular boards and clues that do not fit any board.
{
    const g = [[1, 1, 0, 1, 0, 0, 1, 1, 1, 1]];
    assert.deepStrictEqual(S.cluesOf(g).rows, [[2, 1, 4]]);
    assert.deepStrictEqual(S.lineClue([0, 0, 0]), [0]);
    const none = [
        [[[11]], Array(10).fill([1])],
        [[[1]], [[2]]],
        [[[-1]], [[0]]],
        [[["1"]], [[1]]],
        [[[1.5]], [[1]]],
        [[], [[1]]],
    ];
    for (const [rows, cols] of none) {
        const res = S.solve(rows, cols);
        assert.strictEqual(res.decision, "none", JSON.stringify([rows, cols]));
        assert.strictEqual(res.cells, "-".repeat(rows.length * cols.length));
        assert.deepStrictEqual([res.x, res.y], [-1, -1]);
    }
}
console.log("budget and refused clues ok");
