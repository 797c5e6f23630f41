// The maker's request text and answer reading against the real solver page under Node: the page's
// scripts run as the web view runs them, the request is the maker's own, and the answer is read by
// the maker's reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Classes/logic/Board.h"
#include "Classes/logic/MakerClues.h"
#include "Classes/logic/MakerUpload.h"

#ifndef PULO_NODE
#define PULO_NODE "node"
#endif

namespace {

std::string requestFor(const Board& b) {
    std::vector<LineClues::Clue> rows, columns;
    for (int i = 0; i < b.side(); ++i) {
        rows.push_back(MakerClues::rowRuns(b, i));
        columns.push_back(MakerClues::columnRuns(b, i));
    }
    return MakerUpload::solverRequest(rows, columns);
}

// The solver page's answer to the maker's request for `b`, from tests/solver/maker_request.js.
std::string solve(const Board& b) {
    // The request holds no "'", so it passes quoted as it stands.
    const std::string cmd = "'" PULO_NODE "' '" PULO_SOURCE_DIR
                            "/tests/solver/maker_request.js' '" PULO_SOURCE_DIR "/assets' '" +
                            requestFor(b) + "'";
    std::string out;
    if (FILE* pipe = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
        pclose(pipe);
    }
    return out;
}

using Cell = MakerUpload::Cell;

TEST(MakerSolver, TheRealSolverPageDecidesTheMakersRequests) {
    std::vector<std::string> top(10, "..........");
    top[0] = "##########";
    top[1] = "#.........";
    // The same and two cells that may swap with their neighbours: (4, 4) and (3, 5).
    std::vector<std::string> swapping = top;
    swapping[4] = "....#.....";
    swapping[5] = "...#......";
    std::vector<std::string> marks = top;
    marks[0] = "#?x#######";  // marks and crosses are picture cells too
    const struct {
        const char* name;
        std::vector<std::string> rows;
        bool unique;
        std::vector<Cell> someBadges;
    } cases[] = {
        {"a picture of one solution", top, true, {}},
        {"marks and crosses count as filled", marks, true, {}},
        {"two cells that can swap", swapping, false, {{4, 4}}},
        {"an empty board is too few cells", std::vector<std::string>(10, ".........."), false, {}},
    };
    for (const auto& c : cases) {
        const Board b = Board::fromRows(c.rows);
        const std::string answer = solve(b);
        ASSERT_EQ(0u, answer.rfind("pulo://", 0)) << c.name << ": " << answer;
        const MakerUpload::Verdict v = MakerUpload::readAnswer(answer, b);
        EXPECT_EQ(c.unique, v.unique) << c.name << ": " << answer;
        if (c.unique) {
            EXPECT_TRUE(v.badges.empty()) << c.name;
        }
        for (const Cell& want : c.someBadges) {
            bool found = false;
            for (const Cell& got : v.badges)
                found = found || got == want || got == Cell{want.column - 1, want.row + 1};
            EXPECT_TRUE(found) << c.name << ": " << answer;
        }
    }
}

}  // namespace
