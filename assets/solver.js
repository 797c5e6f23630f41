// Decides from the clues alone whether exactly one picture fits them.
//
// Cells are bit masks of what they may still be: EMPTY (1), FILLED (2), both while undecided, none
// in a contradiction. Each line is solved exactly by a dynamic programme over the positions of its
// blocks (forwards and backwards, so every placement that fits is counted); changed cells put their
// crossing lines on a queue until nothing moves. Probing then tries each undecided cell both ways
// and keeps what either a contradiction or both outcomes force. What is left goes to a search that
// learns from its conflicts: it finds a first solution, then, with one more constraint (some cell
// differs from that solution), a second one or the proof that none is left. A time budget bounds
// the whole check: reaching it yields "undetermined", never "unique".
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
    // Slots (as a power of two) of the store of line reasons.
    var CACHE_BITS = 17;
    // Slots (as a power of two) of the store of line results.
    var MEMO_BITS = 16;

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
    // With `checkOnly`, only says whether a placement fits and leaves `line` as it was.
    LineSolver.prototype.solve = function (blocks, line, n, checkOnly) {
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
        if (checkOnly) return true;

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

    // The same line solving on bit masks, for lines of up to 30 cells. Bit p of a reach set means
    // the blocks so far fit with cell p the first one free: forwards, X[j] before block j;
    // backwards, Y[j] for the cells from p on holding blocks j on. Moving over cells that may be
    // empty goes in steps of 1, 2, 4, 8 and 16, each allowed where that many cells in a row may be
    // empty; runs that may be filled are found the same way. With `checkOnly`, only says whether a
    // placement fits and leaves `line` as it was.
    function BitLineSolver(maxBlocks) {
        this.xs = new Int32Array(maxBlocks + 1);
        this.ys = new Int32Array(maxBlocks + 1);
        this.runs = new Int32Array(maxBlocks);
        this.gaps = new Int32Array(5);  // the last `fits` call's empty-run masks, for `solveMasks`
        this.outE = 0;
        this.outF = 0;
    }

    // Bit s set where `len` cells from s on are all in `mask`.
    function runStarts(mask, len) {
        var out = mask;
        var have = 1;
        while (have * 2 <= len) {
            out &= out >>> have;
            have *= 2;
        }
        if (have < len) out &= out >>> (len - have);
        return out;
    }

    // `mask` with each bit s spread over s .. s + len - 1.
    function spreadRuns(mask, len) {
        var out = mask;
        var have = 1;
        while (have * 2 <= len) {
            out |= out << have;
            have *= 2;
        }
        if (have < len) out |= out << (len - have);
        return out;
    }

    // Whether the blocks fit where cells may be empty (`canE`) and filled (`canF`), as masks;
    // leaves the forward reach sets in `xs` and the starts of filled runs in `runs`.
    BitLineSolver.prototype.fits = function (blocks, canE, canF, n) {
        var k = blocks.length;
        var xs = this.xs;
        var runs = this.runs;
        var g0 = canE;
        var g1 = g0 & (g0 >>> 1);
        var g2 = g1 & (g1 >>> 2);
        var g3 = g2 & (g2 >>> 4);
        var g4 = g3 & (g3 >>> 8);
        var gaps = this.gaps;
        gaps[0] = g0;
        gaps[1] = g1;
        gaps[2] = g2;
        gaps[3] = g3;
        gaps[4] = g4;
        var end = 1 << n;
        var reach = 1;
        for (var j = 0; ; ++j) {
            reach |= (reach & g0) << 1;
            reach |= (reach & g1) << 2;
            reach |= (reach & g2) << 4;
            reach |= (reach & g3) << 8;
            reach |= (reach & g4) << 16;
            xs[j] = reach;
            if (j === k) return (reach & end) !== 0;
            var c = blocks[j];
            runs[j] = runStarts(canF, c);
            var ends = (reach & runs[j]) << c;
            reach = ((ends & canE) << 1) | (ends & end);
            if (reach === 0) return false;
        }
    };

    BitLineSolver.prototype.solve = function (blocks, line, n, checkOnly) {
        var canE = 0;
        var canF = 0;
        var i;
        for (i = 0; i < n; ++i) {
            if (line[i] & EMPTY) canE |= 1 << i;
            if (line[i] & FILLED) canF |= 1 << i;
        }
        if (checkOnly) return this.fits(blocks, canE, canF, n);
        if (!this.solveMasks(blocks, canE, canF, n)) return false;
        var empty = this.outE;
        var filled = this.outF;
        for (i = 0; i < n; ++i) line[i] = ((empty >>> i) & 1 ? EMPTY : 0) | ((filled >>> i) & 1 ? FILLED : 0);
        return true;
    };

    // The same on masks: what each cell may still be goes to `outE` and `outF`.
    BitLineSolver.prototype.solveMasks = function (blocks, canE, canF, n) {
        var k = blocks.length;
        var xs = this.xs;
        var ys = this.ys;
        var runs = this.runs;
        var j;
        if (!this.fits(blocks, canE, canF, n)) return false;
        var gaps = this.gaps;
        var g0 = gaps[0];
        var g1 = gaps[1];
        var g2 = gaps[2];
        var g3 = gaps[3];
        var g4 = gaps[4];
        var end = 1 << n;
        var back = end;
        var filled = 0;
        var empty = 0;
        for (j = k; ; --j) {
            back |= (back >>> 1) & g0;
            back |= (back >>> 2) & g1;
            back |= (back >>> 4) & g2;
            back |= (back >>> 8) & g3;
            back |= (back >>> 16) & g4;
            ys[j] = back;
            if (j === 0) break;
            var len = blocks[j - 1];
            // Starts of block j - 1 with a fitting rest after it, and (from X) a fitting prefix.
            var after = ((back >>> 1) & canE) | (back & end);
            var starts = runs[j - 1] & (after >>> len);
            var placed = starts & xs[j - 1];
            filled |= spreadRuns(placed, len);
            // The cell right after a block, empty where the block ends before the last cell.
            empty |= (placed << len) & canE;
            back = starts;
        }
        for (j = 0; j <= k; ++j) empty |= xs[j] & (ys[j] >>> 1);
        this.outE = empty & canE;
        this.outF = filled;
        return true;
    };

    // A store of results by line and key (a whole number below 2^53) for the line states that
    // come again and again. A new result takes the slot of whatever held it, so the store has a
    // fixed size and makes no garbage; it is made once and serves every check, each with its own
    // tag. `find` leaves the slot of the key in `slot`, where `store` then puts its result.
    function LineCache(bits) {
        this.shift = 32 - bits;
        this.keys = new Float64Array(1 << bits);
        this.tags = new Int32Array(1 << bits);
        this.lines = new Int32Array(1 << bits);
        this.values = new Float64Array(1 << bits);
        this.slot = 0;
    }

    LineCache.prototype.find = function (tag, li, key) {
        var hash = Math.imul((key >>> 0) ^ Math.imul(((key / 4294967296) >>> 0) ^ li, 0x9e3779b1), 0x85ebca6b);
        hash = Math.imul(hash ^ (hash >>> 15), 0xc2b2ae35);
        var slot = (hash ^ (hash >>> 13)) >>> this.shift;
        this.slot = slot;
        return this.tags[slot] === tag && this.keys[slot] === key && this.lines[slot] === li;
    };

    LineCache.prototype.store = function (tag, li, key, value) {
        var slot = this.slot;
        this.tags[slot] = tag;
        this.keys[slot] = key;
        this.lines[slot] = li;
        this.values[slot] = value;
    };

    // Results of line solving on masks, by line and what its cells may be, kept the same way: the
    // learning search meets the same line states again after every jump back. A line that fits
    // no more is stored with no cell possible.
    function LineMemo(bits) {
        var size = 1 << bits;
        this.shift = 32 - bits;
        this.tags = new Int32Array(size);
        this.lines = new Int32Array(size);
        this.inE = new Int32Array(size);
        this.inF = new Int32Array(size);
        this.outE = new Int32Array(size);
        this.outF = new Int32Array(size);
        this.slot = 0;
    }

    LineMemo.prototype.find = function (tag, li, canE, canF) {
        var hash = Math.imul(canE ^ Math.imul(canF ^ Math.imul(li + 1, 0x85ebca6b), 0x9e3779b1), 0xc2b2ae35);
        var slot = (hash ^ (hash >>> 15)) >>> this.shift;
        this.slot = slot;
        return this.tags[slot] === tag && this.inE[slot] === canE && this.inF[slot] === canF && this.lines[slot] === li;
    };

    LineMemo.prototype.store = function (tag, li, canE, canF, outE, outF) {
        var slot = this.slot;
        this.tags[slot] = tag;
        this.lines[slot] = li;
        this.inE[slot] = canE;
        this.inF[slot] = canF;
        this.outE[slot] = outE;
        this.outF[slot] = outF;
    };

    var reasonCache = null;
    var lineMemo = null;
    var lastTag = 0;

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
        this.bitSolver = new BitLineSolver(maxBlocks);
        this.lineBuf = new Uint8Array(maxLen);
        var nLines = this.h + this.w;
        this.queue = new Int32Array(nLines + 1);
        this.queued = new Uint8Array(nLines);
        this.openCount = new Int32Array(nLines);
        this.dirtyLines = new Uint8Array(nLines);
        this.trail = new Int32Array(this.h * this.w + 1);
        this.trailLen = 0;
        if (reasonCache === null) reasonCache = new LineCache(CACHE_BITS);
        this.reasonCache = reasonCache;
        this.lineMemo = null;
        this.tag = lastTag = (lastTag % 0x7fffffff) + 1;
        this.deadline = now() + (budgetMs === undefined ? DEFAULT_BUDGET_MS : budgetMs);
        this.outOfTime = false;
        this.ticks = 0;
        this.first = null;
        this.second = null;
        this.stopCell = -1;
        this.scratch = [];
        this.settled = null;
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

    // Where line `li` lies in the cells: `lineLen` cells from `lineBase`, `lineStep` apart.
    Check.prototype.locate = function (li) {
        var row = li < this.h;
        this.lineLen = row ? this.w : this.h;
        this.lineBase = row ? li * this.w : li - this.h;
        this.lineStep = row ? 1 : this.w;
    };

    // Takes the next line off the queue and locates it.
    Check.prototype.nextLine = function () {
        var li = this.queue[this.qHead];
        this.qHead = this.qHead === this.queue.length - 1 ? 0 : this.qHead + 1;
        this.queued[li] = 0;
        this.locate(li);
        return li;
    };

    // Line solving until no line changes. False on a contradiction.
    Check.prototype.propagate = function (cells) {
        var h = this.h;
        var buf = this.lineBuf;
        while (this.qHead !== this.qTail) {
            var li = this.nextLine();
            var n = this.lineLen;
            var base = this.lineBase;
            var step = this.lineStep;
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

    // Solves line `li` into `this.lineBuf`, on bit masks where the line is short enough.
    Check.prototype.solveLine = function (li, cells, base, step, n) {
        var buf = this.lineBuf;
        for (var i = 0, q = base; i < n; ++i, q += step) buf[i] = cells[q];
        return n <= 30 ? this.bitSolver.solve(this.blocks[li], buf, n) : this.lineSolver.solve(this.blocks[li], buf, n);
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
    // this board), true otherwise; sets `this.second` when two solutions turned up on the way.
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
                }
            }
        }
        return true;
    };

    // The undecided cells of each line into `openCount`.
    Check.prototype.countOpen = function (cells) {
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
    };

    // The search that learns, over the cells with each line as a propagator (the exact line
    // solver). A cell's value is a literal: 2q + 1 "cell q filled", 2q "cell q empty". When a line
    // forces a cell or fits no more, the reason is the smallest set of that line's earlier cells
    // that still forces it (found by dropping cells while the line stays infeasible), worked out
    // only when the conflict analysis asks for it. Each conflict teaches a no-good over the
    // decisions' consequences (first unique implication point), the search jumps back to where it
    // becomes unit, and branches on the cells most often in recent conflicts, trying the value the
    // cell last had. It restarts on the Luby sequence, taking up again the values of its longest
    // run without a conflict, and drops the weaker half of what it learned now and then, so its
    // memory stays bounded.
    var NO_REASON = -1;
    var NO_CONFLICT = -1;
    var SAT = 1;
    var UNSAT = 0;
    var STOPPED = -1;
    // Conflicts per unit of the restart sequence: a picture, once near, wants time to settle.
    var RESTART_UNIT = 512;
    // How fast the activity of cells in older conflicts fades (per conflict).
    var ACTIVITY_DECAY = 0.88;
    var FIRST_REDUCE = 2000;

    function litValue(lit) {
        return lit & 1 ? FILLED : EMPTY;
    }

    // Line reasons and line conflicts are coded below -1 so they never meet a clause index.
    function lineCode(li) {
        return -2 - li;
    }

    function luby(i) {
        var size = 1;
        var seq = 0;
        while (size < i + 1) {
            ++seq;
            size = 2 * size + 1;
        }
        while (size - 1 !== i) {
            size = (size - 1) >> 1;
            --seq;
            i = i % size;
        }
        return 1 << seq;
    }

    // Works on `cells` (already line-solved and probed: what is decided there is level 0).
    function Learner(check, cells) {
        var n = cells.length;
        this.check = check;
        this.cells = cells;
        this.n = n;
        this.level = new Int32Array(n);
        this.reason = new Int32Array(n).fill(NO_REASON);
        this.trailPos = new Int32Array(n);
        this.trail = new Int32Array(n);
        this.trailLen = 0;
        this.qhead = 0;
        this.lim = [];
        this.clauses = [];
        this.lbd = [];
        this.learntCount = 0;
        this.maxLearnt = FIRST_REDUCE;
        this.watches = [];
        for (var l = 0; l < 2 * n; ++l) this.watches.push([]);
        this.activity = new Float64Array(n);
        this.inc = 1;
        this.phase = new Uint8Array(n).fill(EMPTY);
        this.seen = new Uint8Array(n);
        this.heap = new Int32Array(n);
        this.heapLen = 0;
        this.heapPos = new Int32Array(n).fill(-1);
        var maxLen = Math.max(check.h, check.w);
        this.exBuf = new Uint8Array(maxLen);
        this.exCand = new Int32Array(maxLen);
        this.exMark = new Uint8Array(maxLen);
        this.exLits = new Int32Array(maxLen + 1);
        this.exLen = 0;
        this.lineReason = new Array(n);
        this.lineReasonLen = new Int32Array(n);
        this.outE = 0;
        this.outF = 0;
        this.learnt = new Int32Array(n + 1);
        this.levelStamp = new Int32Array(n + 1);
        this.marked = [];
        this.best = new Uint8Array(n).fill(UNKNOWN);
        this.bestLen = 0;
        this.drop = new Uint8Array(n + 1);
        // Cells found not to follow while the current clause is learned (by its stamp).
        this.failed = new Int32Array(n);
        this.stamp = 0;
        this.conflicts = 0;
        this.restarts = 0;
        this.nextRestart = RESTART_UNIT;
        this.lastDecision = -1;
        // Up to 30 cells a line, each line's cells are also kept as masks of what they may be.
        var h = check.h;
        var w = check.w;
        this.masks = h <= 30 && w <= 30;
        // Made on the first search that needs it: most checks never get this far.
        if (this.masks && lineMemo === null) lineMemo = new LineMemo(MEMO_BITS);
        check.lineMemo = lineMemo;
        this.lineE = new Int32Array(h + w);
        this.lineF = new Int32Array(h + w);
        for (var m = 0; this.masks && m < n; ++m) {
            var mr = (m / w) | 0;
            var mc = m - mr * w;
            if (cells[m] & EMPTY) {
                this.lineE[mr] |= 1 << mc;
                this.lineE[h + mc] |= 1 << mr;
            }
            if (cells[m] & FILLED) {
                this.lineF[mr] |= 1 << mc;
                this.lineF[h + mc] |= 1 << mr;
            }
        }
        // Cells in short lines first, before any conflict says more.
        for (var q = 0; q < n; ++q) {
            if (cells[q] !== UNKNOWN) continue;
            var r = (q / w) | 0;
            this.activity[q] = 1e-3 / (1 + check.openCount[r] + check.openCount[h + q - r * w]);
            this.heapInsert(q);
        }
    }

    Learner.prototype.heapUp = function (i) {
        var heap = this.heap;
        var pos = this.heapPos;
        var act = this.activity;
        var q = heap[i];
        while (i > 0) {
            var parent = (i - 1) >> 1;
            if (act[heap[parent]] >= act[q]) break;
            heap[i] = heap[parent];
            pos[heap[i]] = i;
            i = parent;
        }
        heap[i] = q;
        pos[q] = i;
    };

    Learner.prototype.heapInsert = function (q) {
        if (this.heapPos[q] >= 0) return;
        this.heap[this.heapLen] = q;
        this.heapUp(this.heapLen++);
    };

    Learner.prototype.heapPop = function () {
        var heap = this.heap;
        var pos = this.heapPos;
        var act = this.activity;
        var top = heap[0];
        pos[top] = -1;
        var last = heap[--this.heapLen];
        if (this.heapLen === 0) return top;
        var i = 0;
        var len = this.heapLen;
        for (;;) {
            var child = 2 * i + 1;
            if (child >= len) break;
            if (child + 1 < len && act[heap[child + 1]] > act[heap[child]]) ++child;
            if (act[heap[child]] <= act[last]) break;
            heap[i] = heap[child];
            pos[heap[i]] = i;
            i = child;
        }
        heap[i] = last;
        pos[last] = i;
        return top;
    };

    Learner.prototype.bump = function (q) {
        var act = this.activity;
        act[q] += this.inc;
        if (act[q] > 1e100) {
            for (var i = 0; i < this.n; ++i) act[i] *= 1e-100;
            this.inc *= 1e-100;
        }
        if (this.heapPos[q] >= 0) this.heapUp(this.heapPos[q]);
    };

    Learner.prototype.assign = function (lit, reason) {
        var q = lit >> 1;
        this.cells[q] = litValue(lit);
        this.level[q] = this.lim.length;
        this.reason[q] = reason;
        this.lineReasonLen[q] = 0;
        this.trailPos[q] = this.trailLen;
        this.trail[this.trailLen++] = lit;
        var w = this.check.w;
        var h = this.check.h;
        var r = (q / w) | 0;
        var c = q - r * w;
        if (this.masks) {
            var lines = lit & 1 ? this.lineE : this.lineF;
            lines[r] &= ~(1 << c);
            lines[h + c] &= ~(1 << r);
        }
        this.check.push(r);
        this.check.push(h + c);
    };

    Learner.prototype.backtrack = function (lvl) {
        if (this.lim.length <= lvl) return;
        var cells = this.cells;
        var stop = this.lim[lvl];
        var w = this.check.w;
        var h = this.check.h;
        for (var t = this.trailLen - 1; t >= stop; --t) {
            var q = this.trail[t] >> 1;
            if (this.masks) {
                var r = (q / w) | 0;
                var c = q - r * w;
                var lines = this.trail[t] & 1 ? this.lineE : this.lineF;
                lines[r] |= 1 << c;
                lines[h + c] |= 1 << r;
            }
            this.phase[q] = cells[q];
            cells[q] = UNKNOWN;
            this.reason[q] = NO_REASON;
            this.lineReasonLen[q] = 0;
            this.heapInsert(q);
        }
        this.trailLen = stop;
        this.qhead = stop;
        this.lim.length = lvl;
        this.check.clearQueue();
    };

    // Adds a clause whose first two literals are the ones to watch.
    Learner.prototype.addClause = function (lits, lbd) {
        var ci = this.clauses.length;
        this.clauses.push(lits);
        this.lbd.push(lbd);
        this.watches[lits[0]].push(ci);
        this.watches[lits[1]].push(ci);
        if (lbd > 0) ++this.learntCount;
        return ci;
    };

    // Unit propagation over the clauses, then the lines, until nothing moves. Returns the
    // conflicting clause, the code of the conflicting line, or NO_CONFLICT.
    Learner.prototype.propagate = function () {
        var cells = this.cells;
        var check = this.check;
        var buf = check.lineBuf;
        for (;;) {
            while (this.qhead < this.trailLen) {
                var falseLit = this.trail[this.qhead++] ^ 1;
                var ws = this.watches[falseLit];
                var i = 0;
                var j = 0;
                while (i < ws.length) {
                    var ci = ws[i++];
                    var c = this.clauses[ci];
                    if (c === null) continue;
                    if (c[0] === falseLit) {
                        c[0] = c[1];
                        c[1] = falseLit;
                    }
                    var first = c[0];
                    var fv = cells[first >> 1];
                    if (fv === litValue(first)) {
                        ws[j++] = ci;
                        continue;
                    }
                    var moved = false;
                    for (var k = 2; k < c.length; ++k) {
                        var lk = c[k];
                        if (cells[lk >> 1] !== (litValue(lk) ^ 3)) {
                            c[1] = lk;
                            c[k] = falseLit;
                            this.watches[lk].push(ci);
                            moved = true;
                            break;
                        }
                    }
                    if (moved) continue;
                    ws[j++] = ci;
                    if (fv !== UNKNOWN) {
                        while (i < ws.length) ws[j++] = ws[i++];
                        ws.length = j;
                        this.qhead = this.trailLen;
                        check.clearQueue();
                        return ci;
                    }
                    this.assign(first, ci);
                }
                ws.length = j;
            }
            if (check.qHead === check.qTail) return NO_CONFLICT;
            var li = check.nextLine();
            var n = check.lineLen;
            var base = check.lineBase;
            var step = check.lineStep;
            if (this.masks) {
                if (!this.solveMasks(li, n)) {
                    check.clearQueue();
                    return lineCode(li);
                }
                var outF = this.outF;
                var gone = (this.lineE[li] & ~this.outE) | (this.lineF[li] & ~outF);
                while (gone !== 0) {
                    var at = 31 - Math.clz32(gone & -gone);
                    gone &= gone - 1;
                    this.assign(2 * (base + at * step) + ((outF >>> at) & 1), lineCode(li));
                }
                continue;
            }
            if (!check.solveLine(li, cells, base, step, n)) {
                check.clearQueue();
                return lineCode(li);
            }
            for (var p = 0, q = base; p < n; ++p, q += step) {
                if (buf[p] !== cells[q]) this.assign(2 * q + (buf[p] === FILLED ? 1 : 0), lineCode(li));
            }
        }
    };

    // Solves line `li` (n cells) on its masks into `outE` and `outF`, through the store of line
    // results. False when it fits no more.
    Learner.prototype.solveMasks = function (li, n) {
        var check = this.check;
        var memo = check.lineMemo;
        var canE = this.lineE[li];
        var canF = this.lineF[li];
        if (memo.find(check.tag, li, canE, canF)) {
            this.outE = memo.outE[memo.slot];
            this.outF = memo.outF[memo.slot];
        } else if (check.bitSolver.solveMasks(check.blocks[li], canE, canF, n)) {
            this.outE = check.bitSolver.outE;
            this.outF = check.bitSolver.outF;
            memo.store(check.tag, li, canE, canF, this.outE, this.outF);
        } else {
            this.outE = 0;
            this.outF = 0;
            memo.store(check.tag, li, canE, canF, 0, 0);
        }
        return (this.outE | this.outF) !== 0;
    };

    // Why line `li` forces cell `target` (its literal first in the clause), or fits no more (target
    // -1): of the line's cells decided before (level 0 aside), a set that still does it, found by
    // dropping the latest ones first while the line stays infeasible.
    Learner.prototype.explainLine = function (li, target) {
        var check = this.check;
        var cells = this.cells;
        check.locate(li);
        var n = check.lineLen;
        var base = check.lineBase;
        var step = check.lineStep;
        var buf = this.exBuf;
        var cand = this.exCand;
        var mark = this.exMark;
        var limit = target >= 0 ? this.trailPos[target] : this.trailLen;
        var m = 0;
        var i, q;
        for (i = 0, q = base; i < n; ++i, q += step) {
            var v = cells[q];
            mark[i] = 0;
            if (q === target) buf[i] = v ^ 3;
            else if (v === UNKNOWN) buf[i] = UNKNOWN;
            else if (this.level[q] === 0) buf[i] = v;
            else if (this.trailPos[q] < limit) {
                buf[i] = v;
                mark[i] = 1;
                cand[m++] = i;
            } else buf[i] = UNKNOWN;
        }
        // The same line state asks for the same reason again and again: the cells kept are kept
        // under the state and the cell explained. Cells fixed at level 0 stay fixed, so a kept
        // set stays a reason.
        var key = n <= 30 ? target >= 0 ? (target - base) / step + 1 : 0 : -1;
        var cache = check.reasonCache;
        var kept = -1;
        if (key >= 0) {
            for (i = 0; i < n; ++i) key = key * 3 + (buf[i] - 1);
            if (cache.find(check.tag, li, key)) kept = cache.values[cache.slot];
        }
        if (kept >= 0) {
            for (i = 0; i < n; ++i) mark[i] = (kept >>> i) & 1 ? mark[i] : 0;
        } else {
            var blocks = check.blocks[li];
            var t;
            // Candidates in order of decision, latest first.
            for (t = 1; t < m; ++t) {
                var ct = cand[t];
                var pos = this.trailPos[base + ct * step];
                var at = t;
                while (at > 0 && this.trailPos[base + cand[at - 1] * step] < pos) {
                    cand[at] = cand[at - 1];
                    --at;
                }
                cand[at] = ct;
            }
            if (n <= 30) {
                var canE = 0;
                var canF = 0;
                for (i = 0; i < n; ++i) {
                    if (buf[i] & EMPTY) canE |= 1 << i;
                    if (buf[i] & FILLED) canF |= 1 << i;
                }
                var free = m > 0 ? this.freeCells(blocks, 0, canE, canF, n, 0, m) : 0;
                for (t = 0; t < m; ++t) if ((free >>> cand[t]) & 1) mark[cand[t]] = 0;
            } else {
                for (t = 0; t < m; ++t) {
                    i = cand[t];
                    var keep = buf[i];
                    buf[i] = UNKNOWN;
                    if (check.lineSolver.solve(blocks, buf, n, true)) buf[i] = keep;
                    else mark[i] = 0;
                }
            }
            if (key >= 0) {
                kept = 0;
                for (i = 0; i < n; ++i) if (mark[i]) kept |= 1 << i;
                cache.store(check.tag, li, key, kept >>> 0);
            }
        }
        var lits = this.exLits;
        var len = 0;
        if (target >= 0) lits[len++] = 2 * target + (cells[target] === FILLED ? 1 : 0);
        for (i = 0, q = base; i < n; ++i, q += step) {
            if (mark[i]) lits[len++] = 2 * q + (cells[q] === FILLED ? 0 : 1);
        }
        this.exLen = len;
        return lits;
    };

    // Frees as many of the candidates cand[lo, hi) as the line (cells may be empty where `canE`,
    // filled where `canF`, and anything where `free`) stays infeasible with, the latest first, as
    // freeing them one at a time would; runs of them that can all go are tried at once. Returns
    // `free` with the freed cells added.
    Learner.prototype.freeCells = function (blocks, free, canE, canF, n, lo, hi) {
        var cand = this.exCand;
        var run = 0;
        for (var t = lo; t < hi; ++t) run |= 1 << cand[t];
        if (!this.check.bitSolver.fits(blocks, canE | free | run, canF | free | run, n)) return free | run;
        if (hi - lo === 1) return free;
        var mid = (lo + hi) >> 1;
        free = this.freeCells(blocks, free, canE, canF, n, lo, mid);
        return this.freeCells(blocks, free, canE, canF, n, mid, hi);
    };

    // The clause that forced cell q (its literal first); its length is left in `exLen`.
    // A line's reason is worked out once per assignment of the cell: the cells it names were set
    // before it and stay set while it does.
    Learner.prototype.reasonOf = function (q) {
        var r = this.reason[q];
        if (r >= 0) {
            this.exLen = this.clauses[r].length;
            return this.clauses[r];
        }
        var kept = this.lineReason[q];
        if (this.lineReasonLen[q] > 0) {
            this.exLen = this.lineReasonLen[q];
            return kept;
        }
        var lits = this.explainLine(-2 - r, q);
        if (kept === undefined) kept = this.lineReason[q] = new Int32Array(this.exLits.length);
        kept.set(lits);
        this.lineReasonLen[q] = this.exLen;
        return kept;
    };

    // Learns from a conflict at a level above 0 and jumps back; the learned clause is asserted.
    Learner.prototype.learn = function (conflict) {
        var seen = this.seen;
        var level = this.level;
        var cur = this.lim.length;
        var clause;
        if (conflict >= 0) {
            clause = this.clauses[conflict];
            this.exLen = clause.length;
        } else {
            clause = this.explainLine(-2 - conflict, -1);
        }
        var learnt = this.learnt;
        var count = 1;
        var pathCount = 0;
        var p = -1;
        var idx = this.trailLen - 1;
        var t;
        for (;;) {
            for (t = p < 0 ? 0 : 1; t < this.exLen; ++t) {
                var lit = clause[t];
                var q = lit >> 1;
                if (seen[q] || level[q] === 0) continue;
                seen[q] = 1;
                this.bump(q);
                if (level[q] === cur) ++pathCount;
                else learnt[count++] = lit;
            }
            while (!seen[this.trail[idx] >> 1]) --idx;
            p = this.trail[idx--];
            seen[p >> 1] = 0;
            if (--pathCount === 0) break;
            clause = this.reasonOf(p >> 1);
        }
        learnt[0] = p ^ 1;
        // Literals that the others imply through their reasons go.
        var levels = ++this.stamp;
        for (t = 1; t < count; ++t) this.levelStamp[level[learnt[t] >> 1]] = levels;
        var drop = this.drop;
        for (t = 1; t < count; ++t) {
            var lq = learnt[t] >> 1;
            drop[t] = this.reason[lq] !== NO_REASON && this.redundant(lq, levels) ? 1 : 0;
        }
        var kept = 1;
        for (t = 1; t < count; ++t) {
            seen[learnt[t] >> 1] = 0;
            if (!drop[t]) learnt[kept++] = learnt[t];
        }
        var marked = this.marked;
        while (marked.length > 0) seen[marked.pop()] = 0;
        count = kept;
        var back = 0;
        var at = 0;
        for (t = 1; t < count; ++t) {
            if (level[learnt[t] >> 1] > back) {
                back = level[learnt[t] >> 1];
                at = t;
            }
        }
        this.inc *= 1 / ACTIVITY_DECAY;
        this.backtrack(back);
        if (count === 1) {
            this.assign(learnt[0], NO_REASON);
            return;
        }
        var swap = learnt[1];
        learnt[1] = learnt[at];
        learnt[at] = swap;
        // The number of levels the clause spans.
        var stamp = ++this.stamp;
        var lbd = 0;
        for (t = 0; t < count; ++t) {
            var lv = level[learnt[t] >> 1];
            if (this.levelStamp[lv] !== stamp) {
                this.levelStamp[lv] = stamp;
                ++lbd;
            }
        }
        var lits = learnt.slice(0, count);
        this.assign(lits[0], this.addClause(lits, lbd));
    };

    // Whether cell q (forced, in the clause being learned) follows from the clause's other cells:
    // each cell of its reason is in the clause, at level 0, or follows the same way. Cells shown
    // to follow are marked 2 in `seen`; a cell at a level the clause does not span cannot.
    Learner.prototype.redundant = function (q, levels) {
        var seen = this.seen;
        var level = this.level;
        var stack = [q];
        var start = this.marked.length;
        while (stack.length > 0) {
            // The reason's literals are read before the next one is asked for.
            var lits = this.reasonOf(stack.pop());
            var len = this.exLen;
            for (var t = 1; t < len; ++t) {
                var u = lits[t] >> 1;
                if (seen[u] !== 0 || level[u] === 0) continue;
                if (this.reason[u] === NO_REASON || this.levelStamp[level[u]] !== levels || this.failed[u] === levels) {
                    while (this.marked.length > start) seen[this.marked.pop()] = 0;
                    this.failed[q] = levels;
                    return false;
                }
                seen[u] = 2;
                this.marked.push(u);
                stack.push(u);
            }
        }
        return true;
    };

    // Drops the learned clauses of the weaker half (by the number of levels they span), keeping
    // those that are reasons now and those that span at most two levels.
    Learner.prototype.reduce = function () {
        var order = [];
        for (var ci = 0; ci < this.clauses.length; ++ci) {
            var c = this.clauses[ci];
            if (c === null || this.lbd[ci] <= 2) continue;
            var q = c[0] >> 1;
            if (this.reason[q] === ci && this.cells[q] !== UNKNOWN) continue;
            order.push(ci);
        }
        var lbd = this.lbd;
        order.sort(function (a, b) {
            return lbd[b] - lbd[a] || a - b;
        });
        for (var t = 0; t < order.length >> 1; ++t) {
            this.clauses[order[t]] = null;
            --this.learntCount;
        }
        this.maxLearnt += 300;
    };

    // The values of the longest run of assignments without a conflict so far: the search goes
    // back to them at restarts, as the nearest it came to a picture.
    Learner.prototype.keepBest = function () {
        this.bestLen = this.trailLen;
        this.best.set(this.cells);
    };

    Learner.prototype.rephase = function () {
        var best = this.best;
        var phase = this.phase;
        for (var q = 0; q < this.n; ++q) if (best[q] !== UNKNOWN) phase[q] = best[q];
        this.bestLen = 0;
    };

    // Searches for a picture that fits every line and clause: SAT (the cells hold it), UNSAT, or
    // STOPPED when the time ran out.
    Learner.prototype.run = function () {
        var check = this.check;
        var conflict = this.propagate();
        for (;;) {
            if (conflict !== NO_CONFLICT) {
                if (this.lim.length === 0) return UNSAT;
                if (this.trailLen > this.bestLen) this.keepBest();
                this.learn(conflict);
                ++this.conflicts;
                if (check.timeUp()) return STOPPED;
                conflict = this.propagate();
                continue;
            }
            if (this.conflicts >= this.nextRestart) {
                this.nextRestart = this.conflicts + RESTART_UNIT * luby(++this.restarts);
                this.backtrack(0);
                this.rephase();
            }
            if (this.learntCount >= this.maxLearnt) this.reduce();
            var q = -1;
            while (this.heapLen > 0) {
                q = this.heapPop();
                if (this.cells[q] === UNKNOWN) break;
                q = -1;
            }
            if (q < 0) return SAT;
            if (check.timeUp()) return STOPPED;
            this.lastDecision = q;
            this.lim.push(this.trailLen);
            this.assign(2 * q + (this.phase[q] === FILLED ? 1 : 0), NO_REASON);
            conflict = this.propagate();
        }
    };

    // From here on only pictures that differ from `picture` in at least one cell count. False when
    // no cell is left open at level 0 (then none can differ).
    Learner.prototype.excludePicture = function (picture) {
        this.backtrack(0);
        var lits = [];
        for (var q = 0; q < this.n; ++q) {
            if (this.cells[q] === UNKNOWN) lits.push(2 * q + (picture[q] === FILLED ? 0 : 1));
        }
        if (lits.length === 0) return false;
        if (lits.length === 1) this.assign(lits[0], NO_REASON);
        else this.addClause(Int32Array.from(lits), 0);
        return true;
    };

    // Settles the board below the top-level `cells` (line-solved): probing first, then the search
    // that learns for a first solution, then the same search for a picture that differs from it.
    Check.prototype.search = function (cells) {
        if (!this.probe(cells, 0, null)) return;
        if (this.second !== null || this.outOfTime) return;
        if (this.first === null && complete(cells)) this.found(cells);
        this.countOpen(cells);
        var learner = new Learner(this, cells);
        if (this.first === null) {
            var r = learner.run();
            if (r === SAT) this.found(cells);
            learner.backtrack(0);
            if (r !== SAT) {
                if (r === STOPPED) this.stopCell = learner.lastDecision;
                return;
            }
        }
        // What holds at level 0 now holds in every solution; what the search learns once a
        // picture is excluded only holds in the others.
        this.settled = new Uint8Array(cells);
        if (!learner.excludePicture(this.first)) return;
        var r2 = learner.run();
        if (r2 === SAT) this.found(cells);
        else if (r2 === STOPPED) this.stopCell = learner.lastDecision;
        learner.backtrack(0);
        cells.set(this.settled);
    };

    // The decision for row clues `rows` and column clues `cols` (arrays of arrays of numbers):
    //   decision  "unique", "multiple", "none" (no picture fits) or "undetermined" (budget reached)
    //   cells     one character per cell, rows from the top: "1" filled, "0" empty, "-" not decided
    //             (for "unique" the solution; otherwise what holds in every solution as far as
    //             the solver proved it)
    //   x, y      the pointed-out cell: where two solutions differ, or where the search stopped;
    //             -1 when there is none
    //   solutions the pictures found, in the same characters: the first, and for "multiple" a
    //             second that differs from it
    function solve(rows, cols, options) {
        var started = now();
        var budget = options && options.budgetMs !== undefined ? options.budgetMs : DEFAULT_BUDGET_MS;
        var h = Array.isArray(rows) ? rows.length : 0;
        var w = Array.isArray(cols) ? cols.length : 0;
        var result = { decision: "none", cells: "", x: -1, y: -1, ms: 0, solutions: [] };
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
        result.solutions = [check.first, check.second].filter(Boolean).map(function (picture) {
            var out = "";
            for (var i = 0; i < picture.length; ++i) out += picture[i] === FILLED ? "1" : "0";
            return out;
        });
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
        BitLineSolver: BitLineSolver,
        EMPTY: EMPTY,
        FILLED: FILLED,
        UNKNOWN: UNKNOWN,
        DEFAULT_BUDGET_MS: DEFAULT_BUDGET_MS
    };
    if (typeof module !== "undefined" && module.exports) module.exports = api;
    else root.puloSolver = api;
})(this);
