// The solver page as the web view runs it: its scripts in a fresh context with a window whose
// navigations are recorded, and the maker's request text evaluated in it.
"use strict";
const assert = require("assert");
const fs = require("fs");
const path = require("path");
const vm = require("vm");

const assets = path.join(__dirname, "../../assets");
const html = fs.readFileSync(path.join(assets, "solver.html"), "utf8");

function loadPage() {
    const visits = [];
    const location = {
        set href(url) {
            visits.push(url);
        },
    };
    const window = { location: location };
    window.window = window;
    const ctx = vm.createContext(window);
    // Scripts in document order: external ones from the asset folder, inline ones as they stand.
    const re = /<script(?:\s+src="([^"]+)")?\s*>([\s\S]*?)<\/script>/g;
    let m;
    let count = 0;
    while ((m = re.exec(html))) {
        const code = m[1] ? fs.readFileSync(path.join(assets, m[1]), "utf8") : m[2];
        vm.runInContext(code, ctx, { filename: m[1] || "solver.html" });
        ++count;
    }
    assert.ok(count >= 2, "the page loads the solver script and defines solve");
    return { ctx, visits };
}

// The request text of the maker for row and column clues.
function request(rows, cols) {
    const line = (c) => "[" + c.join(",") + "]";
    return 'solve( {"l":[' + rows.map(line).join(",") + '],"t":[' + cols.map(line).join(",") + "]} )";
}

const empty = Array(10).fill([0]);
const cases = [
    { name: "empty board", rows: empty, cols: empty, want: "pulo://r/" + "0".repeat(100) + "/" },
    {
        name: "two cells on a diagonal",
        rows: [[1], [1]].concat(Array(8).fill([0])),
        cols: [[1], [1]].concat(Array(8).fill([0])),
        // Both diagonals fit: the four cells undecided, the rest empty, a cell of the four pointed out.
        check: (url) => {
            assert.strictEqual(url.length, 9 + 100 + 1 + 3);
            const cells = url.slice(9, 109);
            assert.strictEqual(cells, "--" + "0".repeat(8) + "--" + "0".repeat(88));
            const [x, y] = url.slice(110).split(",").map(Number);
            assert.ok(x < 2 && y < 2, url);
        },
    },
    { name: "clues of no board", rows: [[11]].concat(Array(9).fill([0])), cols: empty, want: "pulo://r/" + "-".repeat(100) + "/" },
];
for (const c of cases) {
    const page = loadPage();
    vm.runInContext(request(c.rows, c.cols), page.ctx);
    assert.strictEqual(page.visits.length, 1, c.name);
    if (c.want) assert.strictEqual(page.visits[0], c.want, c.name);
    if (c.check) c.check(page.visits[0]);
}

// A request that is not the maker's shape, or larger than any board (over 30 a side), still
// answers (with no cells).
const alternate = (n) => Array.from({ length: n }, (_, i) => (i % 2 ? [0] : [1]));
const oversized = [
    request([Array(50000).fill(1)], alternate(100000)),
    request(alternate(31), alternate(30)),
    request(alternate(30), alternate(31)),
];
for (const bad of ["solve( {} )", "solve( null )", 'solve( {"l":[[1]]} )'].concat(oversized)) {
    const page = loadPage();
    vm.runInContext(bad, page.ctx);
    assert.deepStrictEqual(page.visits, ["pulo://r//"], bad.slice(0, 40));
}
console.log("solver page ok");
