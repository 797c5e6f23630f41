// Decides the puzzles of text grids with the game's solver script: one line of JSON per grid file,
//     {"file", "rows", "cols", "decision", "cells", "x", "y", "ms"}
// with the clues of the grid and the solver's answer ("decision" is "unique", "multiple", "none"
// or "undetermined"). A grid has one line per row, '#' for a filled cell and '.' for an empty one.
//
//     node solvecheck.js [--clues] FILE...   --clues: the clues only, no solving
"use strict";
const fs = require("fs");
const path = require("path");
const solver = require(path.join(__dirname, "..", "assets", "solver.js"));

function readGrid(file) {
    const lines = fs.readFileSync(file, "utf8").split(/\r?\n/);
    while (lines.length && !lines[lines.length - 1].trim()) lines.pop();
    return lines.map((line, n) => {
        if (/[^#.]/.test(line)) throw new Error(file + ":" + (n + 1) + ": only '#' and '.' are allowed");
        return Array.from(line, (ch) => (ch === "#" ? 1 : 0));
    });
}

function main(argv) {
    const cluesOnly = argv.includes("--clues");
    const files = argv.filter((a) => a !== "--clues");
    if (!files.length) {
        process.stderr.write("usage: solvecheck.js [--clues] FILE...\n");
        return 2;
    }
    let status = 0;
    for (const file of files) {
        let out;
        try {
            const grid = readGrid(file);
            if (grid.some((r) => r.length !== grid[0].length)) throw new Error(file + ": rows differ in length");
            const clues = solver.cluesOf(grid);
            out = { file: file, rows: clues.rows, cols: clues.cols };
            if (!cluesOnly) {
                const res = solver.solve(clues.rows, clues.cols);
                Object.assign(out, { decision: res.decision, cells: res.cells, x: res.x, y: res.y, ms: Math.round(res.ms) });
            }
        } catch (e) {
            out = { file: file, error: String(e.message || e) };
            status = 1;
        }
        process.stdout.write(JSON.stringify(out) + "\n");
    }
    return status;
}

process.exitCode = main(process.argv.slice(2));
