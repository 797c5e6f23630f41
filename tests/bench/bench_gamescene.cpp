// The play screen of the shipped 30 x 30 puzzle, reached as a player reaches it (launch, title,
// package browser, puzzle): a frame of the fully painted board offscreen, and painting every cell.
// Times are the process's CPU (every thread: the driver's rasteriser threads too) beside the wall
// clock; a frame must stay well inside 1/60 s.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/RendererGL.h"
#include "tests/bench/OffscreenApp.h"

namespace {

using CursorType = GameScene::CursorType;

// One app for the whole process (the app starts once per process), in a writable directory of its
// own that is removed at the end.
struct Screen {
    std::string dir;
    GameScene* game = nullptr;

    Screen() {
        char name[] = "/tmp/bench_gamescene.XXXXXX";
        if (!mkdtemp(name)) return;
        dir = name;
        if (!bench::launchApp(dir)) return;
        bench::frames(30);
        game = bench::openBoard(bench::kBoardPackage, bench::kBoardPuzzle);
    }
    ~Screen() {
        engine::Director::destroyInstance();
        std::error_code error;
        if (!dir.empty()) std::filesystem::remove_all(dir, error);
    }
    static Screen& get() {
        static Screen screen;
        return screen;
    }

    // Fills every cell with a type that moves on each round, or clears them all (NONE). No move
    // ends here, so nothing is written to the disk.
    void paintAll(int round, bool clear) {
        const int side = game->getSize();
        for (int r = 0; r < side; ++r)
            for (int c = 0; c < side; ++c)
                game->fillRect(
                    c, r, clear ? CursorType::NONE : static_cast<CursorType>(1 + (r + c + round) % 3), false);
    }
    // A frame, finished on the GPU (no read-back: the frame's own work only).
    void frame() {
        bench::frames(1);
        glFinish();
    }
};

void BM_RenderFullyPaintedBoard(benchmark::State& state) {
    Screen& screen = Screen::get();
    if (!screen.game) {
        state.SkipWithError("no offscreen GL context or no board");
        return;
    }
    screen.paintAll(0, false);
    screen.frame();
    for (auto _ : state) screen.frame();
    auto* renderer = dynamic_cast<engine::GLRenderer*>(engine::Director::getInstance()->getRenderer());
    if (renderer) state.counters["draw_calls"] = renderer->getDrawCallCount();
    screen.paintAll(0, true);
    screen.frame();
}
BENCHMARK(BM_RenderFullyPaintedBoard)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Painting and clearing all 900 cells (overlay sprites made and removed, clues rechecked), with
// the frame that shows each.
void BM_PaintAndClearEveryCell(benchmark::State& state) {
    Screen& screen = Screen::get();
    if (!screen.game) {
        state.SkipWithError("no offscreen GL context or no board");
        return;
    }
    int round = 0;
    for (auto _ : state) {
        screen.paintAll(round++, false);
        screen.frame();
        screen.paintAll(round, true);
        screen.frame();
    }
}
BENCHMARK(BM_PaintAndClearEveryCell)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
