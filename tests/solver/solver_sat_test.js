// Every decision of the solver on a sample of 30 x 30 pictures (sparse and dense, unique and not,
// and clue sets of no picture) checked by a real SAT solver, given as the first argument (cadical):
// the clues are encoded on their own, by block starts, and "unique" must leave no picture beside
// the answer's, "none" none at all; "multiple" must come with two differing pictures that both
// fit; and whatever the answer decides must hold in every picture.
"use strict";
const assert = require("assert");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { spawnSync } = require("child_process");
const S = require(path.join(__dirname, "../../assets/solver.js"));
const { random, corpus, DEFAULTS, SPARSE } = require(path.join(__dirname, "../../tools/solvercorpus.js"));

const cadical = process.argv[2] || "cadical";
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), "solver-sat-"));
process.on("exit", () => fs.rmSync(tmp, { recursive: true, force: true }));

// The run lengths of a line of 0/1, written here apart from the solver's own.
function runs(cells) {
    const out = [];
    let run = 0;
    for (const v of cells.concat([0])) {
        if (v) ++run;
        else if (run) out.push(run), (run = 0);
    }
    return out;
}

function clues(grid) {
    return { rows: grid.map(runs), cols: grid[0].map((_, c) => runs(grid.map((r) => r[c]))) };
}

function fits(picture, h, w, rows, cols) {
    const grid = [];
    for (let r = 0; r < h; ++r) grid.push(Array.from(picture.slice(r * w, r * w + w), Number));
    const cl = clues(grid);
    const norm = (l) => l.filter((x) => x > 0);
    return JSON.stringify(cl.rows) === JSON.stringify(rows.map(norm)) && JSON.stringify(cl.cols) === JSON.stringify(cols.map(norm));
}

// CNF of the clues: variable 1 + q is cell q filled; for each block of a line, one variable per
// start it may take, exactly one of them true, each start followed by a start of the next block
// at least a cell further on; a cell is filled exactly when some block covers it.
function encode(rows, cols) {
    const h = rows.length;
    const w = cols.length;
    let vars = h * w;
    const clauses = [];
    const lines = rows.map((c, r) => ({ clue: c, cell: (i) => 1 + r * w + i, n: w }));
    for (let c = 0; c < w; ++c) lines.push({ clue: cols[c], cell: (i) => 1 + i * w + c, n: h });
    for (const { clue, cell, n } of lines) {
        const blocks = clue.filter((x) => x > 0);
        const starts = blocks.map(() => []);
        for (let j = 0; j < blocks.length; ++j) {
            for (let s = 0; s + blocks[j] <= n; ++s) starts[j].push({ s, v: ++vars });
            clauses.push(starts[j].map((x) => x.v));
            for (let a = 0; a < starts[j].length; ++a) {
                for (let b = a + 1; b < starts[j].length; ++b) clauses.push([-starts[j][a].v, -starts[j][b].v]);
            }
        }
        for (let j = 0; j + 1 < blocks.length; ++j) {
            for (const x of starts[j]) clauses.push([-x.v].concat(starts[j + 1].filter((y) => y.s >= x.s + blocks[j] + 1).map((y) => y.v)));
        }
        for (let i = 0; i < n; ++i) {
            const cover = [];
            blocks.forEach((len, j) => starts[j].forEach((x) => x.s <= i && i < x.s + len && cover.push(x.v)));
            clauses.push([-cell(i)].concat(cover));
            for (const v of cover) clauses.push([cell(i), -v]);
        }
    }
    return { vars, clauses };
}

// Satisfiable with these extra clauses? The picture found when it is.
function sat(cnf, extra, h, w) {
    const all = cnf.clauses.concat(extra);
    const file = path.join(tmp, "f.cnf");
    fs.writeFileSync(file, "p cnf " + cnf.vars + " " + all.length + "\n" + all.map((c) => c.join(" ") + " 0").join("\n") + "\n");
    const out = spawnSync(cadical, ["-q", "-t", "120", file], { encoding: "utf8", maxBuffer: 1 << 26 });
    if (out.status === 20) return null;
    assert.strictEqual(out.status, 10, "cadical: " + out.status + " " + out.stderr);
    const value = new Set();
    for (const line of out.stdout.split("\n")) if (line.startsWith("v ")) line.slice(2).split(/\s+/).forEach((x) => value.add(Number(x)));
    let picture = "";
    for (let q = 0; q < h * w; ++q) picture += value.has(q + 1) ? "1" : "0";
    return picture;
}

// "Some cell differs from these": the clause that forbids a picture, or decided cells.
function differs(cells) {
    const clause = [];
    for (let q = 0; q < cells.length; ++q) {
        if (cells[q] === "1") clause.push(-(q + 1));
        else if (cells[q] === "0") clause.push(q + 1);
    }
    return clause;
}

function grids(count, density, seed) {
    return corpus(count, 30, density, seed);
}

// The sample: sparse and dense random pictures, two made to be unique, and clue sets mixed from
// two pictures.
const sample = [];
grids(6, SPARSE.density, SPARSE.seed).forEach((g, i) => sample.push({ name: "40 % #" + i, ...clues(g) }));
grids(8, DEFAULTS.density, DEFAULTS.seed).forEach((g, i) => sample.push({ name: "50 % #" + i, ...clues(g) }));
grids(4, 0.6, 60).forEach((g, i) => sample.push({ name: "60 % #" + i, ...clues(g) }));
const frame = Array.from({ length: 30 }, (_, r) => Array.from({ length: 30 }, (_, c) => (r % 29 === 0 || c % 29 === 0 || r === c ? 1 : 0)));
sample.push({ name: "frame and diagonal", ...clues(frame) });
const next = random(31);
for (let i = 0; i < 2; ++i) {
    const [a, b] = grids(2, 0.5, Math.floor(next() * 1e9));
    sample.push({ name: "mixed " + i, rows: clues(a).rows, cols: clues(b).cols });
}

const seen = { unique: 0, multiple: 0, none: 0 };
for (const { name, rows, cols } of sample) {
    const h = rows.length;
    const w = cols.length;
    const res = S.solve(rows, cols, { budgetMs: 120000 });
    const cnf = encode(rows, cols);
    const label = name + " (" + res.decision + ")";
    assert.notStrictEqual(res.decision, "undetermined", label);
    seen[res.decision]++;
    if (res.decision === "none") {
        assert.strictEqual(sat(cnf, [], h, w), null, label + ": a picture fits");
        continue;
    }
    for (const p of res.solutions) assert.ok(fits(p, h, w, rows, cols), label + ": a solution does not fit");
    if (res.decision === "unique") {
        assert.strictEqual(res.cells, res.solutions[0], label);
        const other = sat(cnf, [differs(res.cells)], h, w);
        assert.strictEqual(other, null, label + ": another picture fits: " + other);
    } else {
        const [a, b] = res.solutions;
        assert.ok(a !== b, label + ": the two pictures are the same");
        const q = res.y * w + res.x;
        assert.ok(a[q] !== b[q] && res.cells[q] === "-", label + ": the pointed-out cell");
        for (let i = 0; i < h * w; ++i) if (res.cells[i] !== "-") assert.ok(res.cells[i] === a[i] && res.cells[i] === b[i], label);
        // Every decided cell holds in every picture.
        const clause = differs(res.cells);
        if (clause.length) assert.strictEqual(sat(cnf, [clause], h, w), null, label + ": a decided cell does not hold");
    }
}
assert.ok(seen.unique >= 3 && seen.multiple >= 6 && seen.none >= 1, JSON.stringify(seen));
console.log("answers checked by SAT:", JSON.stringify(seen));
