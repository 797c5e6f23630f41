// The clue check and the clue colouring a move causes on a 30 x 30 board.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Classes/logic/ClueProgress.h"
#include "Classes/logic/LineClues.h"
#include "Classes/logic/PuzzleSolution.h"

namespace {

struct Fixture {
    std::shared_ptr<const PuzzleSolution> solution;
    Board board{30};
    std::vector<LineClues::Text> rowTexts, colTexts;
    // One colour per letter of every label, as the screen would set them.
    std::vector<std::vector<engine::Color3B>> rowColours, colColours;

    Fixture() {
        std::mt19937 rng(42);
        Board cells(30);
        for (int r = 0; r < 30; ++r)
            for (int c = 0; c < 30; ++c) cells.setCell(c, r, (rng() % 3) != 0 ? 1 : 0);
        solution = PuzzleSolution::fromBoard(cells);
        // Half painted, with crosses and a few mistakes, so the edge scans have work to do.
        for (int r = 0; r < 30; ++r)
            for (int c = 0; c < 30; ++c) {
                int v = cells.cell(c, r) ? 1 : ((rng() % 2) ? 3 : 0);
                if (rng() % 2) v = 0;
                if (rng() % 50 == 0) v = 2;
                board.setCell(c, r, v);
            }
        for (int i = 0; i < 30; ++i) {
            rowTexts.push_back(LineClues::rowText(solution->rowClue(i)));
            colTexts.push_back(LineClues::columnText(solution->columnClue(i)));
            rowColours.emplace_back(rowTexts.back().text.size());
            colColours.emplace_back(colTexts.back().text.size());
        }
    }

    void colour(const LineClues::Clue& clue, const LineCheck::Result& state, const LineClues::Text& text,
                int line, std::vector<engine::Color3B>& letters) {
        for (size_t i = 0; i < clue.size(); ++i) {
            engine::Color3B c = LineClues::color(clue[i], line, state.numberDone[i]);
            for (int k = text.ranges[i].first; k < text.ranges[i].second; ++k) letters[k] = c;
        }
    }

    void colourLines(const ClueProgress& p, int column, int row) {
        for (int r = 0; r < 30; ++r)
            if (row < 0 || r == row)
                colour(solution->rowClue(r), p.rowState(r), rowTexts[r], r, rowColours[r]);
        for (int c = 0; c < 30; ++c)
            if (column < 0 || c == column)
                colour(solution->columnClue(c), p.columnState(c), colTexts[c], c, colColours[c]);
    }
};

// One painted cell: its row and its column are checked and recoloured.
void BM_MoveCheckAndColour(benchmark::State& state) {
    Fixture f;
    ClueProgress progress(f.solution);
    int i = 0;
    for (auto _ : state) {
        int column = i % 30, row = (i / 30) % 30;
        progress.update(f.board, column, row, false);
        f.colourLines(progress, column, row);
        benchmark::DoNotOptimize(f.rowColours[row].data());
        ++i;
    }
}
BENCHMARK(BM_MoveCheckAndColour);

// Every row and column, as when "ends_with_x" changes.
void BM_FullBoardCheckAndColour(benchmark::State& state) {
    Fixture f;
    ClueProgress progress(f.solution);
    bool endsWithX = false;
    for (auto _ : state) {
        progress.update(f.board, -1, -1, endsWithX);
        f.colourLines(progress, -1, -1);
        benchmark::DoNotOptimize(progress.isSolved());
        endsWithX = !endsWithX;
    }
}
BENCHMARK(BM_FullBoardCheckAndColour);

}  // namespace

BENCHMARK_MAIN();
