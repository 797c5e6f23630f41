// The play screen with every cell of a 30 x 30 board painted: about 900 cell sprites and 900
// overlays on one layer. A frame must stay well inside 1/60 s.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Classes/GameScene.h"
#include "Classes/MyResources.h"
#include "Classes/PuzzleCode.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLViewOffscreen.h"
#include "engine/RendererGL.h"
#include "engine/Scene.h"

namespace {

using CursorType = GameScene::CursorType;

// A 720 x 1280 screen offscreen, running a 30 x 30 shared puzzle.
struct Screen {
    engine::OffscreenGLView* view = nullptr;
    GameScene* game = nullptr;

    Screen() {
        char dir[] = "/tmp/bench_gamescene.XXXXXX";
        if (!mkdtemp(dir)) return;
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setAssetRoot(PULO_ASSET_DIR);
        files->setWritablePath(std::string(dir) + "/");
        view = engine::OffscreenGLView::create("Pulo", 720, 1280);
        if (!view) return;
        engine::Director::getInstance()->setOpenGLView(view);
        MyResources::getInstance();

        Board cells(30);
        for (int r = 0; r < 30; ++r)
            for (int c = 0; c < 30; ++c) cells.setCell(c, r, (r * 7 + c * 3) % 5 < 3 ? 1 : 0);
        engine::Scene* scene = GameScene::createScene("user_puzzles", PuzzleCode::encode(cells), "", nullptr);
        if (!scene) return;
        engine::Director::getInstance()->runWithScene(scene);
        engine::Director::getInstance()->mainLoop(1.f / 60);
        game = dynamic_cast<GameScene*>(scene->getChildren().front());
    }
    ~Screen() { engine::Director::destroyInstance(); }

    void paintAll(int round) {
        for (int r = 0; r < 30; ++r)
            for (int c = 0; c < 30; ++c)
                game->fillRect(c, r, static_cast<CursorType>(1 + (r + c + round) % 3), false);
    }
    void frame() { engine::Director::getInstance()->mainLoop(1.f / 60); }
    // Waits for the GPU, so the time is the whole frame's.
    void finish() {
        std::vector<unsigned char> rgba;
        view->readPixels(rgba);
    }
};

void BM_RenderFullyPaintedBoard(benchmark::State& state) {
    Screen screen;
    if (!screen.game) {
        state.SkipWithError("no offscreen GL context or no board");
        return;
    }
    screen.paintAll(0);
    screen.frame();
    for (auto _ : state) {
        screen.frame();
        screen.finish();
    }
    auto* renderer = dynamic_cast<engine::GLRenderer*>(engine::Director::getInstance()->getRenderer());
    if (renderer) state.counters["draw_calls"] = renderer->getDrawCallCount();
}
BENCHMARK(BM_RenderFullyPaintedBoard)->Unit(benchmark::kMillisecond);

// Painting and clearing all 900 cells (overlay sprites made and removed, clues rechecked).
void BM_PaintAndResetEveryCell(benchmark::State& state) {
    Screen screen;
    if (!screen.game) {
        state.SkipWithError("no offscreen GL context or no board");
        return;
    }
    int round = 0;
    for (auto _ : state) {
        screen.paintAll(round++);
        screen.game->reset();
        screen.frame();
    }
}
BENCHMARK(BM_PaintAndResetEveryCell)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
