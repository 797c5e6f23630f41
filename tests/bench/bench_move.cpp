// One completed move on a 30 x 30 board (the cell, its clue colours, the undo snapshot and the
// save of board, play time and last-played puzzle) beside two floors: encoding and writing the
// board file alone, and writing both files a move must store (the board and the package's
// progress with the new play time), each through a temporary file made durable before its rename.
// Those two writes are most of a move's time, so the move is measured against the second floor:
// it should cost at most about 1.5 x that. Against the first it cannot go below about 2 x without
// dropping one of the two durable writes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "Classes/GameScene.h"
#include "Classes/MyResources.h"
#include "Classes/UserData.h"
#include "Classes/logic/PuzzleCode.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Value.h"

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
    std::string dir;

    Screen() {
        char made[] = "/tmp/bench_move.XXXXXX";
        if (!mkdtemp(made)) return;
        dir = std::string(made) + "/";
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setAssetRoot(PULO_ASSET_DIR);
        files->setWritablePath(dir);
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

// The files the run wrote, and its folder.
void removeWrittenFiles() {
    const std::string& dir = screen().dir;
    if (dir.empty()) return;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    for (const std::string& name : {std::string("user_puzzles.") + screen().code + ".png",
                                    std::string("user_puzzles.plist"), std::string(".userdefault.plist")})
        files->removeFile(dir + name);
    files->removeFile(dir);
}

// One completed move as the input code makes it: an empty cell of an unsolvable pattern, so it
// never solves and is always a real change.
void move(Screen& s, int i) {
    const int column = i % 30, row = (i / 30) % 30;
    s.game->fillRect(column, row,
                     s.game->getBoard().cell(column, row) == 3 ? CursorType::NONE : CursorType::X, true);
    s.game->saveBoardInHistory();
    s.game->showResultIfSolved();
}

void saveBoard(Screen& s, Board& board, int i) {
    board.setCell(i % 30, (i / 30) % 30, (i & 1) ? 3 : 0);
    UserData::getInstance()->saveBoard("user_puzzles", s.code, board);
}

// What a move must store: the board, then the progress with the new play time.
void saveBoardAndProgress(Screen& s, Board& board, int i) {
    saveBoard(s, board, i);
    UserData* ud = UserData::getInstance();
    engine::ValueMap& data = ud->loadDataForPkg("user_puzzles");
    data[s.code].asValueMap()["play_time"] = engine::Value(i);
    ud->saveDataForPkg("user_puzzles", data);
}

// The shared screen, or null (the benchmark marked skipped) when it could not be made.
Screen* readyScreen(benchmark::State& state) {
    Screen& s = screen();
    if (s.game) return &s;
    state.SkipWithError("no play screen");
    return nullptr;
}

void BM_Move(benchmark::State& state) {
    Screen* ready = readyScreen(state);
    if (!ready) return;
    Screen& s = *ready;
    int i = 0;
    for (auto _ : state) move(s, i++);
}
BENCHMARK(BM_Move)->Unit(benchmark::kMicrosecond);

void BM_SaveBoardFloor(benchmark::State& state) {
    Screen* ready = readyScreen(state);
    if (!ready) return;
    Screen& s = *ready;
    Board board = benchCells();
    int i = 0;
    for (auto _ : state) saveBoard(s, board, i++);
}
BENCHMARK(BM_SaveBoardFloor)->Unit(benchmark::kMicrosecond);

void BM_SaveBoardAndProgressFloor(benchmark::State& state) {
    Screen* ready = readyScreen(state);
    if (!ready) return;
    Screen& s = *ready;
    Board board = benchCells();
    int i = 0;
    for (auto _ : state) saveBoardAndProgress(s, board, i++);
}
BENCHMARK(BM_SaveBoardAndProgressFloor)->Unit(benchmark::kMicrosecond);

// The three side by side in every iteration, so that the load of the machine (other processes
// writing to the same disk) weighs on each alike; the ratios are of the medians.
void BM_MoveToFloorRatios(benchmark::State& state) {
    Screen* ready = readyScreen(state);
    if (!ready) return;
    Screen& s = *ready;
    using Clock = std::chrono::steady_clock;
    auto micros = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::micro>(b - a).count();
    };
    std::vector<double> moves, boards, boths;
    Board board = benchCells();
    int i = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        move(s, i);
        auto t1 = Clock::now();
        saveBoard(s, board, i);
        auto t2 = Clock::now();
        saveBoardAndProgress(s, board, i);
        auto t3 = Clock::now();
        moves.push_back(micros(t0, t1));
        boards.push_back(micros(t1, t2));
        boths.push_back(micros(t2, t3));
        ++i;
    }
    auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    const double m = median(moves), b = median(boards), both = median(boths);
    state.counters["move_us"] = m;
    state.counters["board_us"] = b;
    state.counters["both_us"] = both;
    state.counters["move_per_board"] = m / b;
    state.counters["move_per_both"] = m / both;
}
BENCHMARK(BM_MoveToFloorRatios)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    removeWrittenFiles();
    return 0;
}
