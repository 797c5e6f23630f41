// Times the solver script, one check after the other as the puzzle maker runs them, on every
// shipped puzzle and on the seeded corpora of random pictures (1,000 of 30 x 30 at 50 % and 100
// of 30 x 30 at 40 %; or one corpus as told). Per set it reports the total, the slowest check, the
// checks over 1 s and over 0.1 s, the count of each decision and the peak heap of the worst check.
//
//     node solverbench.js [--puzzles DIR] [--only shipped|dense|sparse]
//                         [--count N] [--side N] [--density D] [--seed S]
//
// The peak heap is sampled while a check runs (through the clock the solver reads), as the JS heap
// plus typed-array memory above what was in use when the check began; run with --expose-gc (as
// bench_solver does) so each check starts from a collected heap.
"use strict";
const fs = require("fs");
const path = require("path");
const v8 = require("v8");
const solver = require(path.join(__dirname, "..", "assets", "solver.js"));
const { corpus, DEFAULTS, SPARSE } = require(path.join(__dirname, "solvercorpus.js"));

function options(argv) {
    const o = { puzzles: path.join(__dirname, "..", "puzzles"), only: "" };
    const custom = {};
    for (let i = 0; i + 1 < argv.length; i += 2) {
        const k = argv[i].replace(/^--/, "");
        if (k === "puzzles" || k === "only") o[k] = argv[i + 1];
        else if (k in DEFAULTS) custom[k] = Number(argv[i + 1]);
        else throw new Error("unknown option " + argv[i]);
    }
    o.corpora = Object.keys(custom).length ? [Object.assign({}, DEFAULTS, custom)] : [DEFAULTS, SPARSE];
    return o;
}

function shipped(dir) {
    const out = [];
    for (const pkg of fs.readdirSync(dir).sort()) {
        const folder = path.join(dir, pkg);
        if (!fs.existsSync(path.join(folder, "index.json"))) continue;
        for (const f of fs.readdirSync(folder).filter((f) => f.endsWith(".txt")).sort()) {
            const rows = fs.readFileSync(path.join(folder, f), "utf8").split(/\r?\n/).filter((l) => l.length);
            out.push({ name: pkg + "/" + f.slice(0, -4), grid: rows.map((l) => Array.from(l, (c) => (c === "#" ? 1 : 0))) });
        }
    }
    return out;
}

// Heap in use: the JS heap and the memory behind typed arrays.
function heapInUse() {
    const s = v8.getHeapStatistics();
    return s.used_heap_size + s.external_memory;
}

// The solver reads the clock every few steps; sampling the heap there sees it while it grows.
let peak = 0;
let calls = 0;
const clock = performance.now.bind(performance);
performance.now = function () {
    if ((++calls & 15) === 0) peak = Math.max(peak, heapInUse());
    return clock();
};

function run(label, set) {
    const counts = { unique: 0, multiple: 0, none: 0, undetermined: 0 };
    let total = 0;
    let slowest = { ms: -1, name: "" };
    let overOne = 0;
    let overTenth = 0;
    let worstHeap = { bytes: -1, name: "" };
    for (const p of set) {
        const cl = solver.cluesOf(p.grid);
        if (global.gc) global.gc();
        const base = heapInUse();
        peak = base;
        const res = solver.solve(cl.rows, cl.cols);
        peak = Math.max(peak, heapInUse());
        counts[res.decision]++;
        total += res.ms;
        if (res.ms > 1000) overOne++;
        if (res.ms > 100) overTenth++;
        if (res.ms > slowest.ms) slowest = { ms: res.ms, name: p.name, decision: res.decision };
        if (peak - base > worstHeap.bytes) worstHeap = { bytes: peak - base, name: p.name };
    }
    console.log(label + ": " + set.length + " checks, total " + (total / 1000).toFixed(2) + " s, mean " +
        (total / Math.max(1, set.length)).toFixed(1) + " ms, slowest " + slowest.ms.toFixed(1) + " ms (" + slowest.name +
        ", " + slowest.decision + ")");
    console.log("  over 1 s: " + overOne + ", over 0.1 s: " + overTenth + "; decisions: unique " + counts.unique +
        ", multiple " + counts.multiple + ", none " + counts.none + ", undetermined " + counts.undetermined +
        " (budget hits, " + solver.DEFAULT_BUDGET_MS / 1000 + " s)");
    console.log("  peak heap of the worst check: " + (worstHeap.bytes / 1048576).toFixed(1) + " MiB (" + worstHeap.name +
        ")" + (global.gc ? "" : " [without --expose-gc]"));
}

const o = options(process.argv.slice(2));
if (!o.only || o.only === "shipped") run("shipped puzzles", shipped(o.puzzles));
for (const c of o.corpora) {
    const kind = c === SPARSE ? "sparse" : "dense";
    if (o.only && o.only !== kind && o.corpora.length > 1) continue;
    const pictures = corpus(c.count, c.side, c.density, c.seed).map((grid, i) => ({ name: "#" + i, grid: grid }));
    run("random " + c.side + " x " + c.side + " at " + c.density + " (seed " + c.seed + ")", pictures);
}
