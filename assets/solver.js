// Decides from the clues alone whether exactly one picture fits them.
//
// Cells are bit masks of what they may still be: EMPTY (1), FILLED (2), both while undecided, none
// in a contradiction. Each line is solved exactly by a dynamic programme over the positions of its
// blocks (forwards and backwards, so every placement that fits is counted); changed cells put their
// crossing lines on a queue until nothing moves. Probing then tries each undecided cell both ways
// and keeps what either a contradiction or both outcomes force. What is left is settled by a search
// that stops at the second distinct solution. A time budget bounds the whole check: reaching it
// yields "undetermined", never "unique".
//
// Runs in the solver page and under Node (the build's check of the shipped puzzles, the tests and
// the benchmark), so it uses nothing but the language itself.
(function (root) {
    "use strict";

    var EMPTY = 1;
    var FILLED = 2;
    var UNKNOWN = 3;

    var DEFAULT_BUDGET_MS = 5000;
    // The largest board side the maker draws.
    var MAX_SIDE = 30;
    // Line results kept per line before its store starts afresh (bounds the memory of a check).
    var MEMO_LIMIT = 5000;

    function now() {
        return typeof performance !== "undefined" && performance.now ? performance.now() : Date.now();
    }

    // Clue numbers of one line of 0/1 cells: the run lengths in order, [0] for an empty line.
    function lineClue(cells) {
        var out = [];
        var run = 0;
        for (var i = 0; i < cells.length; ++i) {
            if (cells[i]) {
                ++run;
            } else if (run > 0) {
                out.push(run);
                run = 0;
            }
        }
        if (run > 0) out.push(run);
        if (out.length === 0) out.push(0);
        return out;
    }

    // Row and column clues of a picture given as rows of 0/1.
    function cluesOf(grid) {
        var h = grid.length;
        var w = h ? grid[0].length : 0;
        var rows = [];
        var cols = [];
        for (var r = 0; r < h; ++r) rows.push(lineClue(grid[r]));
        for (var c = 0; c < w; ++c) {
            var col = [];
            for (var r2 = 0; r2 < h; ++r2) col.push(grid[r2][c]);
            cols.push(lineClue(col));
        }
        return { rows: rows, cols: cols };
    }

    // Exact solver of single lines, with buffers sized for the longest line.
    //
    // F[j][i]: cells [0, i) can hold exactly blocks 0..j-1; B[j][i]: cells [i, n) can hold exactly
    // blocks j..k-1. A cell may be empty where some F[j][p] and B[j][p + 1] meet, and filled
    // where some block fits with a fitting prefix before it and suffix after it. Block j can only
    // start between lo[j] (every earlier block packed to the left) and hi[j] (every block from j
    // on packed to the right), so each table is filled only over that window.
    function LineSolver(maxLen, maxBlocks) {
        var stride = maxLen + 2;
        this.fwd = new Uint8Array((maxBlocks + 1) * stride);
        this.bwd = new Uint8Array((maxBlocks + 1) * stride);
        this.noFill = new Int32Array(maxLen + 1);
        this.fillMark = new Int32Array(maxLen + 1);
        this.canEmpty = new Uint8Array(maxLen);
        this.lo = new Int32Array(maxBlocks + 1);
        this.hi = new Int32Array(maxBlocks + 1);
        this.stride = stride;
    }

    // Narrows `line` (n masks) to what the blocks allow. False when no placement fits.
    LineSolver.prototype.solve = function (blocks, line, n) {
        var k = blocks.length;
        var S = this.stride;
        var F = this.fwd;
        var B = this.bwd;
        var nf = this.noFill;
        var mark = this.fillMark;
        var canEmpty = this.canEmpty;
        var lo = this.lo;
        var hi = this.hi;
        var i, j, c, a, e, p, row, from, to;

        var sum = 0;
        for (j = 0; j < k; ++j) {
            lo[j] = sum;
            sum += blocks[j] + 1;
        }
        lo[k] = sum;
        sum = n + 1;
        for (j = k - 1; j >= 0; --j) {
            sum -= blocks[j] + 1;
            hi[j] = sum;
        }
        if (k > 0 && hi[0] < 0) return false;

        nf[0] = 0;
        for (i = 0; i < n; ++i) nf[i + 1] = nf[i] + ((line[i] & FILLED) ? 0 : 1);

        // Forwards. Row j covers i from lo[j] - 1 (the earliest end of block j - 1) to hi[j] - 1
        // (the latest cell before block j), and to n for the last row.
        to = k > 0 ? hi[0] - 1 : n;
        F[0] = 1;
        for (i = 1; i <= to; ++i) F[i] = F[i - 1] && (line[i - 1] & EMPTY) ? 1 : 0;
        for (j = 1; j <= k; ++j) {
            c = blocks[j - 1];
            row = j * S;
            var prev = row - S;
            from = lo[j] - 1;
            to = j < k ? hi[j] - 1 : n;
            for (i = from; i <= to; ++i) {
                var v = 0;
                if (i > from && F[row + i - 1] && (line[i - 1] & EMPTY)) v = 1;
                else {
                    a = i - c;
                    if (nf[i] === nf[a]) {
                        if (a === 0) v = j === 1 ? 1 : 0;
                        else if ((line[a - 1] & EMPTY) && F[prev + a - 1]) v = 1;
                    }
                }
                F[row + i] = v;
            }
        }
        if (!F[k * S + n]) return false;

        // Backwards. Row j covers i from lo[j] to hi[j], and to n for the last row.
        row = k * S;
        B[row + n] = 1;
        for (i = n - 1; i >= lo[k]; --i) B[row + i] = B[row + i + 1] && (line[i] & EMPTY) ? 1 : 0;
        for (j = k - 1; j >= 0; --j) {
            c = blocks[j];
            row = j * S;
            var next = row + S;
            to = hi[j];
            for (i = to; i >= lo[j]; --i) {
                var u = 0;
                if (i < to && B[row + i + 1] && (line[i] & EMPTY)) u = 1;
                else {
                    e = i + c;
                    if (nf[e] === nf[i]) {
                        if (e === n) u = j === k - 1 ? 1 : 0;
                        else if ((line[e] & EMPTY) && B[next + e + 1]) u = 1;
                    }
                }
                B[row + i] = u;
            }
        }

        // What each cell may be in some placement that fits the whole line.
        for (p = 0; p < n; ++p) {
            canEmpty[p] = 0;
            mark[p] = 0;
        }
        mark[n] = 0;
        for (j = 0; j <= k; ++j) {
            row = j * S;
            from = lo[j] > 0 ? lo[j] - 1 : 0;
            to = j < k ? hi[j] - 1 : n - 1;
            for (p = from; p <= to; ++p) {
                if (F[row + p] && B[row + p + 1] && (line[p] & EMPTY)) canEmpty[p] = EMPTY;
            }
        }
        for (j = 0; j < k; ++j) {
            c = blocks[j];
            row = j * S;
            var nextRow = row + S;
            for (a = lo[j]; a <= hi[j]; ++a) {
                e = a + c;
                if (nf[e] !== nf[a]) continue;
                if (a === 0 ? j !== 0 : !((line[a - 1] & EMPTY) && F[row + a - 1])) continue;
                if (e === n ? j !== k - 1 : !((line[e] & EMPTY) && B[nextRow + e + 1])) continue;
                mark[a] += 1;
                mark[e] -= 1;
            }
        }
        var run = 0;
        for (p = 0; p < n; ++p) {
            run += mark[p];
            line[p] = canEmpty[p] | (run > 0 ? FILLED : 0);
        }
        return true;
    };

    // One check of one set of clues.
    function Check(rows, cols, budgetMs) {
        this.h = rows.length;
        this.w = cols.length;
        var maxLen = Math.max(this.h, this.w, 1);
        var maxBlocks = 1;
        this.blocks = [];
        var lists = rows.concat(cols);
        this.valid = true;
        for (var l = 0; l < lists.length; ++l) {
            var list = lists[l];
            var b = [];
            if (!Array.isArray(list)) {
                this.valid = false;
                list = [];
            }
            for (var t = 0; t < list.length; ++t) {
                var x = list[t];
                if (typeof x !== "number" || x !== Math.floor(x) || x < 0) this.valid = false;
                else if (x > 0) b.push(x);
            }
            if (b.length > maxBlocks) maxBlocks = b.length;
            this.blocks.push(b);
        }
        this.lineSolver = new LineSolver(maxLen, maxBlocks);
        this.lineBuf = new Uint8Array(maxLen);
        var nLines = this.h + this.w;
        this.queue = new Int32Array(nLines + 1);
        this.queued = new Uint8Array(nLines);
        this.openCount = new Int32Array(nLines);
        this.dirtyLines = new Uint8Array(nLines);
        this.trail = new Int32Array(this.h * this.w + 1);
        this.trailLen = 0;
        this.memo = [];
        for (var m = 0; m < nLines; ++m) this.memo.push(new Map());
        this.deadline = now() + (budgetMs === undefined ? DEFAULT_BUDGET_MS : budgetMs);
        this.outOfTime = false;
        this.ticks = 0;
        this.first = null;
        this.second = null;
        this.stopCell = -1;
        this.scratch = [];
        this.seekingFirst = false;
        this.climbing = false;
        this.nodesLeft = 0;
        this.best = -1;
    }

    Check.prototype.timeUp = function () {
        if (this.outOfTime) return true;
        if ((++this.ticks & 31) === 0 && now() >= this.deadline) this.outOfTime = true;
        return this.outOfTime;
    };

    Check.prototype.board = function (depth) {
        while (this.scratch.length <= depth) this.scratch.push(new Uint8Array(this.h * this.w));
        return this.scratch[depth];
    };

    Check.prototype.clearQueue = function () {
        this.queued.fill(0);
        this.qHead = 0;
        this.qTail = 0;
    };

    Check.prototype.push = function (lineIndex) {
        if (this.queued[lineIndex]) return;
        this.queued[lineIndex] = 1;
        this.queue[this.qTail] = lineIndex;
        this.qTail = this.qTail === this.queue.length - 1 ? 0 : this.qTail + 1;
    };

    // Line solving until no line changes. False on a contradiction.
    Check.prototype.propagate = function (cells) {
        var h = this.h;
        var w = this.w;
        var buf = this.lineBuf;
        var size = this.queue.length;
        while (this.qHead !== this.qTail) {
            var li = this.queue[this.qHead];
            this.qHead = this.qHead === size - 1 ? 0 : this.qHead + 1;
            this.queued[li] = 0;
            var n, base, step;
            if (li < h) {
                n = w;
                base = li * w;
                step = 1;
            } else {
                n = h;
                base = li - h;
                step = w;
            }
            var i, q;
            if (!this.solveLine(li, cells, base, step, n)) {
                this.clearQueue();
                return false;
            }
            for (i = 0, q = base; i < n; ++i, q += step) {
                if (buf[i] !== cells[q]) {
                    cells[q] = buf[i];
                    this.trail[this.trailLen++] = q;
                    if (li < h) this.push(h + i);
                    else this.push(i);
                }
            }
        }
        return true;
    };

    // Solves line `li` into `this.lineBuf`. Probing meets the same line states over and over, so
    // results are kept per line under the state's base-3 number (exact for up to 33 cells).
    Check.prototype.solveLine = function (li, cells, base, step, n) {
        var buf = this.lineBuf;
        var i, q;
        if (n > 33) {
            for (i = 0, q = base; i < n; ++i, q += step) buf[i] = cells[q];
            return this.lineSolver.solve(this.blocks[li], buf, n);
        }
        var key = 0;
        for (i = 0, q = base; i < n; ++i, q += step) {
            var v = cells[q];
            buf[i] = v;
            key = key * 3 + (v - 1);
        }
        var memo = this.memo[li];
        var hit = memo.get(key);
        if (hit !== undefined) {
            if (hit === null) return false;
            buf.set(hit);
            return true;
        }
        var ok = this.lineSolver.solve(this.blocks[li], buf, n);
        if (memo.size >= MEMO_LIMIT) memo.clear();
        memo.set(key, ok ? buf.slice(0, n) : null);
        return ok;
    };

    // Sets one cell and propagates; `this.trail` lists the cells decided by it (the cell first).
    Check.prototype.setCell = function (cells, q, value) {
        cells[q] = value;
        this.trail[0] = q;
        this.trailLen = 1;
        var r = (q / this.w) | 0;
        this.push(r);
        this.push(this.h + (q - r * this.w));
        return this.propagate(cells);
    };

    function complete(cells) {
        for (var q = 0; q < cells.length; ++q) if (cells[q] !== EMPTY && cells[q] !== FILLED) return false;
        return true;
    }

    // A complete board that passed propagation fits every clue. Returns true once two distinct
    // solutions are known.
    Check.prototype.found = function (cells) {
        if (this.first === null) {
            this.first = new Uint8Array(cells);
            return false;
        }
        for (var q = 0; q < cells.length; ++q) {
            if (cells[q] !== this.first[q]) {
                this.second = new Uint8Array(cells);
                this.stopCell = q;
                return true;
            }
        }
        return false;
    };

    // Tries every undecided cell both ways. Returns false on a contradiction (no solution below
    // this board), true otherwise; sets `this.second` when two solutions turned up on the way,
    // and `this.best` to the cell whose trials moved the most cells (the search branches there).
    // With `since` (the board before the last step), only cells in lines that changed since then
    // are tried: elsewhere the trials came out the same before.
    Check.prototype.probe = function (cells, depth, since) {
        var n = cells.length;
        var h = this.h;
        var w = this.w;
        var t1 = this.board(depth * 3 + 1);
        var t0 = this.board(depth * 3 + 2);
        var before = this.board(depth * 3 + 3);
        var dirty = this.dirtyLines;
        if (since) before.set(since);
        var all = !since;
        var changed = true;
        while (changed) {
            changed = false;
            var bestScore = -1;
            this.best = -1;
            if (!all) {
                dirty.fill(0);
                for (var d = 0; d < n; ++d) {
                    if (cells[d] !== before[d]) {
                        var dr = (d / w) | 0;
                        dirty[dr] = 1;
                        dirty[h + d - dr * w] = 1;
                    }
                }
            }
            before.set(cells);
            var roundAll = all;
            all = false;
            var open = 0;
            for (var o = 0; o < n; ++o) if (cells[o] === UNKNOWN) ++open;
            for (var q = 0; q < n; ++q) {
                if (cells[q] !== UNKNOWN) continue;
                if (!roundAll) {
                    var qr = (q / w) | 0;
                    if (!dirty[qr] && !dirty[h + q - qr * w]) continue;
                }
                if (this.timeUp()) {
                    if (this.stopCell < 0) this.stopCell = q;
                    return true;
                }
                // A trial that decides every open cell without a contradiction is a solution.
                t1.set(cells);
                var ok1 = this.setCell(t1, q, FILLED);
                var len1 = this.trailLen;
                if (ok1 && len1 === open && this.found(t1)) return true;
                t0.set(cells);
                var ok0 = this.setCell(t0, q, EMPTY);
                var len0 = this.trailLen;
                if (ok0 && len0 === open && this.found(t0)) return true;
                if (!ok1 && !ok0) return false;
                if (!ok1 || !ok0) {
                    cells.set(ok1 ? t1 : t0);
                    open -= ok1 ? len1 : len0;
                    changed = true;
                    continue;
                }
                // Both outcomes possible: what they agree on holds anyway.
                var agreed = false;
                var trail = this.trail;
                for (var t = 1; t < len0; ++t) {
                    var p = trail[t];
                    if (t1[p] === t0[p]) {
                        cells[p] = t0[p];
                        var r = (p / w) | 0;
                        this.push(r);
                        this.push(h + (p - r * w));
                        agreed = true;
                    }
                }
                if (agreed) {
                    this.trailLen = 0;
                    if (!this.propagate(cells)) return false;
                    open = 0;
                    for (var o2 = 0; o2 < n; ++o2) if (cells[o2] === UNKNOWN) ++open;
                    changed = true;
                } else if (len1 + len0 > bestScore) {
                    bestScore = len1 + len0;
                    this.best = q;
                }
            }
        }
        return true;
    };

    // The undecided cell to branch on: the one whose row and column have the fewest undecided
    // cells, so the guess is checked against the most that is known.
    Check.prototype.branchCell = function (cells) {
        var h = this.h;
        var w = this.w;
        var open = this.openCount;
        var r, c, q;
        for (r = 0; r < h + w; ++r) open[r] = 0;
        for (r = 0, q = 0; r < h; ++r) {
            for (c = 0; c < w; ++c, ++q) {
                if (cells[q] === UNKNOWN) {
                    ++open[r];
                    ++open[h + c];
                }
            }
        }
        var best = -1;
        var bestScore = 1 << 30;
        for (r = 0, q = 0; r < h; ++r) {
            for (c = 0; c < w; ++c, ++q) {
                if (cells[q] !== UNKNOWN) continue;
                var score = open[r] + open[h + c];
                if (score < bestScore) {
                    bestScore = score;
                    best = q;
                }
            }
        }
        return best;
    };

    var FOUND = 1;
    var EXHAUSTED = 0;
    var STOPPED = -1;
    // Node allowance for the search of the branches beside the way to the first solution.
    var CLIMB_NODES = 64;

    // Depth-first search below `cells` (already propagated) for a solution that counts (the
    // first, or one other than the first). FOUND, EXHAUSTED (none below), or STOPPED when the
    // node allowance `this.nodesLeft` or the time ran out. A search for the first solution goes
    // on, once it has one, with the branches it passed on the way down (within CLIMB_NODES), so
    // FOUND then means the first solution, and a second one too where `this.second` is set.
    Check.prototype.findOne = function (cells, depth, since) {
        if (this.timeUp() || --this.nodesLeft < 0) return STOPPED;
        if (!this.probe(cells, depth, since)) return EXHAUSTED;
        if (this.second !== null) return FOUND;
        if (this.outOfTime) return STOPPED;
        // Probing may have come across a complete board; while seeking the first, that is it.
        if (this.seekingFirst && this.first !== null) return FOUND;
        var q = this.best;
        if (q < 0) q = this.branchCell(cells);
        if (q < 0) {
            if (this.first === null) {
                this.found(cells);
                return FOUND;
            }
            return this.found(cells) ? FOUND : EXHAUSTED;
        }
        var child = new Uint8Array(cells.length);
        var result = EXHAUSTED;
        // Once a solution is known, the other value first leads away from it.
        var firstValue = this.first !== null && this.first[q] === FILLED ? EMPTY : FILLED;
        for (var v = 0; v < 2; ++v) {
            child.set(cells);
            if (!this.setCell(child, q, v === 0 ? firstValue : UNKNOWN ^ firstValue)) continue;
            var r = this.findOne(child, depth + 1, cells);
            if (r === FOUND && this.second === null && (this.seekingFirst || this.climbing)) {
                // The first solution lies below: the other branches on the way back up lead to
                // boards that differ from it, and near it a second solution is likely.
                this.seekingFirst = false;
                if (!this.climbing) this.nodesLeft = CLIMB_NODES;
                this.climbing = true;
                result = FOUND;
                continue;
            }
            if (r === FOUND) return FOUND;
            if (r === STOPPED && result !== FOUND) result = STOPPED;
            if (this.outOfTime) return STOPPED;
        }
        return result;
    };

    // Settles the board below the top-level `cells`: a first solution, then for each cell still
    // undecided a search for a solution that differs there. A cell where none does is fixed, which
    // narrows every later search. Those searches run with a node allowance that grows round by
    // round, so one hard cell does not hold up cells where a second solution is near.
    Check.prototype.search = function (cells) {
        if (!this.probe(cells, 0, null)) return;
        if (this.second !== null || this.outOfTime) return;
        if (this.first === null && complete(cells)) this.found(cells);
        if (this.first === null) {
            // The search order is fixed, so a search with a larger allowance would only go over
            // the same boards again first: the first solution is sought once, within the budget.
            this.nodesLeft = Infinity;
            this.seekingFirst = true;
            var r = this.findOne(new Uint8Array(cells), 1, cells);
            this.climbing = false;
            if (r !== FOUND || this.outOfTime || this.second !== null) return;
        }
        this.seekingFirst = false;
        // A search led away from the first solution finds a second one at once where there are
        // many; the cell-by-cell refutation below is for the rest.
        // Searching the whole tree that way without a second one proves the first unique.
        this.nodesLeft = 512;
        if (this.findOne(new Uint8Array(cells), 1, cells) !== STOPPED || this.outOfTime) return;
        var allowance = 2;
        for (;;) {
            var deferred = false;
            for (var q = 0; q < cells.length; ++q) {
                if (cells[q] !== UNKNOWN) continue;
                this.stopCell = q;
                var other = new Uint8Array(cells);
                var flip = this.first[q] === FILLED ? EMPTY : FILLED;
                var res = EXHAUSTED;
                if (this.setCell(other, q, flip)) {
                    this.nodesLeft = allowance;
                    res = this.findOne(other, 1, cells);
                }
                if (res === FOUND || this.outOfTime) return;
                if (res === STOPPED) {
                    deferred = true;
                    continue;
                }
                // Nothing differs at q: it is the first solution's in every solution.
                if (!this.setCell(cells, q, this.first[q])) return;
            }
            if (!deferred) return;
            allowance *= 4;
        }
    };

    // The decision for row clues `rows` and column clues `cols` (arrays of arrays of numbers):
    //   decision  "unique", "multiple", "none" (no picture fits) or "undetermined" (budget reached)
    //   cells     one character per cell, rows from the top: "1" filled, "0" empty, "-" not decided
    //             (for "unique" the solution; otherwise what holds in every solution as far as
    //             the solver proved it)
    //   x, y      the pointed-out cell: where two solutions differ, or where the search stopped;
    //             -1 when there is none
    function solve(rows, cols, options) {
        var started = now();
        var budget = options && options.budgetMs !== undefined ? options.budgetMs : DEFAULT_BUDGET_MS;
        var h = Array.isArray(rows) ? rows.length : 0;
        var w = Array.isArray(cols) ? cols.length : 0;
        var result = { decision: "none", cells: "", x: -1, y: -1, ms: 0 };
        var check = new Check(Array.isArray(rows) ? rows : [], Array.isArray(cols) ? cols : [], budget);
        var cells = new Uint8Array(h * w).fill(UNKNOWN);
        var settled = null;
        if (check.valid && h > 0 && w > 0) {
            check.clearQueue();
            for (var li = 0; li < h + w; ++li) check.push(li);
            if (check.propagate(cells)) {
                // Probing at the top works on `cells` itself, so afterwards it holds what every
                // solution shares as far as that proved; deeper levels work on copies.
                if (complete(cells)) check.found(cells);
                else check.search(cells);
                settled = cells;
            }
        }
        if (check.second !== null) {
            result.decision = "multiple";
        } else if (check.outOfTime) {
            result.decision = "undetermined";
        } else if (check.first !== null) {
            result.decision = "unique";
            settled = check.first;
        } else {
            settled = null;
        }
        var text = "";
        for (var q = 0; q < h * w; ++q) {
            var v = settled ? settled[q] : UNKNOWN;
            if (result.decision === "multiple" && check.first[q] !== check.second[q]) v = UNKNOWN;
            text += v === FILLED ? "1" : v === EMPTY ? "0" : "-";
        }
        result.cells = text;
        // Out of time before any cell was singled out: point at the first one still open.
        if (result.decision === "undetermined" && check.stopCell < 0) check.stopCell = text.indexOf("-");
        if (result.decision !== "unique" && check.stopCell >= 0 && w > 0) {
            result.x = check.stopCell % w;
            result.y = (check.stopCell / w) | 0;
        }
        result.ms = now() - started;
        return result;
    }

    // The page's message for a decision: "pulo://r/", the cells, "/", then "x,y" of the pointed-out
    // cell (empty when there is none).
    function answerUrl(result) {
        var point = result.x >= 0 && result.y >= 0 ? result.x + "," + result.y : "";
        return "pulo://r/" + result.cells + "/" + point;
    }

    // The answer to the maker's request object ({"l": row clues, "t": column clues}). A request
    // that is not of that shape, or larger than any board the maker draws, gets an answer without
    // cells, which reads as "not unique".
    function answerRequest(request) {
        var rows = request && request.l;
        var cols = request && request.t;
        if (!Array.isArray(rows) || !Array.isArray(cols)) return "pulo://r//";
        if (rows.length > MAX_SIDE || cols.length > MAX_SIDE) return "pulo://r//";
        return answerUrl(solve(rows, cols));
    }

    var api = {
        solve: solve,
        answerUrl: answerUrl,
        answerRequest: answerRequest,
        cluesOf: cluesOf,
        lineClue: lineClue,
        LineSolver: LineSolver,
        EMPTY: EMPTY,
        FILLED: FILLED,
        UNKNOWN: UNKNOWN,
        DEFAULT_BUDGET_MS: DEFAULT_BUDGET_MS
    };
    if (typeof module !== "undefined" && module.exports) module.exports = api;
    else root.puloSolver = api;
})(this);
