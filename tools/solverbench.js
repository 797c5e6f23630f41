// Times the solver script on every shipped puzzle and on the seeded corpus of random pictures
// (1,000 of 30 x 30 at 50 % density unless told otherwise), one check after the other as the
// puzzle maker runs them, and reports the total, the slowest check, the count of each decision,
// the checks over one second and the budget hits.
//
//     node solverbench.js [--puzzles DIR] [--count N] [--side N] [--density D] [--seed S]
"use strict";
const fs = require("fs");
const path = require("path");
const solver = require(path.join(__dirname, "..", "assets", "solver.js"));
const { corpus, DEFAULTS } = require(path.join(__dirname, "solvercorpus.js"));

function options(argv) {
    const o = Object.assign({ puzzles: path.join(__dirname, "..", "puzzles") }, DEFAULTS);
    for (let i = 0; i + 1 < argv.length; i += 2) {
        const k = argv[i].replace(/^--/, "");
        if (!(k in o)) throw new Error("unknown option " + argv[i]);
        o[k] = k === "puzzles" ? argv[i + 1] : Number(argv[i + 1]);
    }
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

function run(label, set) {
    const counts = { unique: 0, multiple: 0, none: 0, undetermined: 0 };
    let total = 0;
    let slowest = { ms: -1, name: "" };
    let overOne = 0;
    for (const p of set) {
        const cl = solver.cluesOf(p.grid);
        const res = solver.solve(cl.rows, cl.cols);
        counts[res.decision]++;
        total += res.ms;
        if (res.ms > 1000) overOne++;
        if (res.ms > slowest.ms) slowest = { ms: res.ms, name: p.name, decision: res.decision };
    }
    console.log(label + ": " + set.length + " checks, total " + (total / 1000).toFixed(2) + " s, mean " +
        (total / Math.max(1, set.length)).toFixed(1) + " ms, slowest " + slowest.ms.toFixed(1) + " ms (" + slowest.name +
        ", " + slowest.decision + ")");
    console.log("  decisions: unique " + counts.unique + ", multiple " + counts.multiple + ", none " + counts.none +
        ", undetermined " + counts.undetermined + "; over 1 s: " + overOne + "; budget hits (" +
        solver.DEFAULT_BUDGET_MS / 1000 + " s): " + counts.undetermined);
}

const o = options(process.argv.slice(2));
run("shipped puzzles", shipped(o.puzzles));
const pictures = corpus(o.count, o.side, o.density, o.seed).map((grid, i) => ({ name: "#" + i, grid: grid }));
run("random " + o.side + " x " + o.side + " at " + o.density + " (seed " + o.seed + ")", pictures);
