// The seeded corpus of the solver benchmark: random pictures of a given size and density.
//
//     node solvercorpus.js [COUNT [SIDE [DENSITY [SEED]]]]   prints one picture a line, rows joined
//                                                           by "/", '#' filled and '.' empty
"use strict";

// A small fixed-seed generator (mulberry32), so the corpus is the same on every machine.
function random(seed) {
    var a = seed >>> 0;
    return function () {
        a = (a + 0x6d2b79f5) >>> 0;
        var t = a;
        t = Math.imul(t ^ (t >>> 15), t | 1);
        t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
        return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
}

// `count` pictures of `side` x `side` cells as rows of 0/1, each cell filled with `density`.
function corpus(count, side, density, seed) {
    var next = random(seed);
    var out = [];
    for (var i = 0; i < count; ++i) {
        var grid = [];
        for (var r = 0; r < side; ++r) {
            var row = [];
            for (var c = 0; c < side; ++c) row.push(next() < density ? 1 : 0);
            grid.push(row);
        }
        out.push(grid);
    }
    return out;
}

var DEFAULTS = { count: 1000, side: 30, density: 0.5, seed: 20260101 };
// Sparse drawings, where line solving leaves nearly every cell open.
var SPARSE = { count: 100, side: 30, density: 0.4, seed: 20270104 };

module.exports = { random: random, corpus: corpus, DEFAULTS: DEFAULTS, SPARSE: SPARSE };

if (require.main === module) {
    var a = process.argv.slice(2);
    var grids = corpus(a[0] ? +a[0] : DEFAULTS.count, a[1] ? +a[1] : DEFAULTS.side,
                       a[2] ? +a[2] : DEFAULTS.density, a[3] ? +a[3] : DEFAULTS.seed);
    for (var g of grids) {
        process.stdout.write(g.map(function (r) {
            return r.map(function (v) { return v ? "#" : "."; }).join("");
        }).join("/") + "\n");
    }
}
