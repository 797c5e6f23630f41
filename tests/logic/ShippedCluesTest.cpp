#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Classes/logic/PuzzleSolution.h"
#include "engine/base/Image.h"

#ifndef PULO_NODE
#define PULO_NODE "node"
#endif

namespace {

namespace fs = std::filesystem;

// The clues that the build's check of the shipped puzzles uses: the solver script's own, from the
// text grids, one JSON line per grid.
std::map<std::string, std::string> scriptClues(const std::vector<std::string>& grids) {
    std::string cmd = "'" PULO_NODE "' '" PULO_SOURCE_DIR "/tools/solvecheck.js' --clues";
    for (const std::string& g : grids) cmd += " '" + g + "'";
    std::map<std::string, std::string> out;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return out;
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) text.append(buf, n);
    pclose(pipe);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        rapidjson::Document doc;
        doc.Parse(text.data() + start, end - start);
        if (!doc.HasParseError() && doc.IsObject() && doc.HasMember("file") && doc.HasMember("rows"))
            out[doc["file"].GetString()] = text.substr(start, end - start);
        start = end + 1;
    }
    return out;
}

std::vector<std::vector<int>> readClues(const rapidjson::Value& lines) {
    std::vector<std::vector<int>> out;
    for (const auto& line : lines.GetArray()) {
        std::vector<int> clue;
        for (const auto& n : line.GetArray()) clue.push_back(n.GetInt());
        out.push_back(clue);
    }
    return out;
}

}  // namespace

// The game reads a shipped puzzle from the picture the build makes of its grid and derives the
// clues itself; the build decides uniqueness on the clues the solver script derives from the grid.
// Both must be the same for every shipped puzzle, or the check proves something about a puzzle
// the player never sees.
TEST(ShippedClues, GameAndSolverScriptAgreeOnEveryShippedPuzzle) {
    std::vector<std::string> grids;
    for (const auto& pkg : fs::directory_iterator(PULO_SOURCE_DIR "/puzzles")) {
        if (!fs::exists(pkg.path() / "index.json")) continue;
        for (const auto& f : fs::directory_iterator(pkg.path()))
            if (f.path().extension() == ".txt") grids.push_back(f.path().string());
    }
    ASSERT_GT(grids.size(), 50u);
    std::map<std::string, std::string> answers = scriptClues(grids);
    ASSERT_EQ(answers.size(), grids.size()) << "solvecheck.js under " PULO_NODE;

    for (const std::string& grid : grids) {
        fs::path p(grid);
        const fs::path name = p.parent_path().filename() / p.stem();  // package/puzzle
        SCOPED_TRACE(name.string());
        engine::Image img;
        ASSERT_TRUE(img.initWithImageFile(PULO_BINARY_DIR "/packages/grids/" + name.string() + ".png"));
        ASSERT_TRUE(img.hasAlpha());
        auto sol =
            PuzzleSolution::fromImage(img.getData(), img.getDataLen(), img.getWidth(), img.getHeight());
        ASSERT_TRUE(sol);

        rapidjson::Document doc;
        doc.Parse(answers[grid].c_str());
        std::vector<std::vector<int>> rows = readClues(doc["rows"]);
        std::vector<std::vector<int>> cols = readClues(doc["cols"]);
        ASSERT_EQ(static_cast<int>(rows.size()), sol->side());
        ASSERT_EQ(static_cast<int>(cols.size()), sol->side());
        for (int i = 0; i < sol->side(); ++i) {
            EXPECT_EQ(sol->rowClue(i), rows[i]) << "row " << i;
            EXPECT_EQ(sol->columnClue(i), cols[i]) << "column " << i;
        }
    }
}
