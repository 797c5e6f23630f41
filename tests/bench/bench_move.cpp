// One completed move on a 30 x 30 board (the cell, its clue colours, the undo snapshot and the
// save of board, play time and last-played puzzle) beside the floor: encoding and writing the
// board file alone. The move should cost at most about 1.5 x the floor.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "Classes/GameScene.h"
#include "Classes/MyResources.h"
#include "Classes/PuzzleCode.h"
#include "Classes/UserData.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Scene.h"

namespace {

using CursorType = GameScene::CursorType;

Board benchCells() {
    Board cells(30);
    for (int r = 0; r < 30; ++r)
        for (int c = 0; c < 30; ++c) cells.setCell(c, r, (r * 7 + c * 3) % 5 < 3 ? 1 : 0);
    return cells;
}

// A headless director running a 30 x 30 shared puzzle, writing into a fresh directory.
struct Screen {
    GameScene* game = nullptr;
    std::string code;

    Screen() {
        char dir[] = "/tmp/bench_move.XXXXXX";
        if (!mkdtemp(dir)) return;
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setAssetRoot(PULO_ASSET_DIR);
        files->setWritablePath(std::string(dir) + "/");
        MyResources::getInstance();
        code = PuzzleCode::encode(benchCells());
        engine::Scene* scene = GameScene::createScene("user_puzzles", code, "", nullptr);
        if (!scene) return;
        engine::Director::getInstance()->runWithScene(scene);
        engine::Director::getInstance()->mainLoop(1.f / 60);
        game = dynamic_cast<GameScene*>(scene->getChildren().front());
    }
    ~Screen() { engine::Director::destroyInstance(); }
};

Screen& screen() {
    static Screen* s = new Screen();  // one screen for every benchmark of the run
    return *s;
}

void BM_Move(benchmark::State& state) {
    Screen& s = screen();
    if (!s.game) {
        state.SkipWithError("no play screen");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        // An empty cell of an unsolvable pattern: never solves, always a real change.
        const int column = i % 30, row = (i / 30) % 30;
        s.game->fillRect(column, row, s.game->getBoard().cell(column, row) == 3 ? CursorType::NONE : CursorType::X,
                         true);
        s.game->saveBoardInHistory();
        s.game->showResultIfSolved();
        ++i;
    }
}
BENCHMARK(BM_Move)->Unit(benchmark::kMicrosecond);

void BM_SaveBoardFloor(benchmark::State& state) {
    Screen& s = screen();
    if (!s.game) {
        state.SkipWithError("no play screen");
        return;
    }
    Board board = benchCells();
    int i = 0;
    for (auto _ : state) {
        board.setCell(i % 30, (i / 30) % 30, (i & 1) ? 3 : 0);
        UserData::getInstance()->saveBoard("user_puzzles", s.code, board);
        ++i;
    }
}
BENCHMARK(BM_SaveBoardFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
