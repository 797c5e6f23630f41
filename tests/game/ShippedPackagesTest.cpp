/*
 * Opens the built package archives through Package and checks that their titles, puzzles and icons
 * are fit for the game. The first test lists the archives on disk and opens each of them once per
 * language, so the language in UserData is shared state that must be set before a Package is made.
 * The second copies two catalogue archives into a temporary directory, opens them by id and
 * compares each with a shipped package.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Classes/Package.h"
#include "Classes/UserData.h"
#include "Classes/logic/PackageName.h"
#include "Classes/logic/PuzzleSolution.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Image.h"
#include "tests/support/TempDir.h"

namespace {

// Every archive the build put into the assets' "packages/".
std::vector<std::string> shippedNames() {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a directory that can't be opened yields no entries instead of throwing.
    // The list is then empty and the check for required names reports each one.
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(PULO_ASSET_DIR) + "/packages", ec)) {
        if (entry.path().extension() == ".pkg") names.push_back(entry.path().stem().string());
    }
    // Directory order is unspecified, so sorting keeps the order of checks the same from run to
    // run.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(ShippedPackages, EveryPackageOpensWithTitlesInThreeLanguagesAndSquarePicturesOfAValidSide) {
    testing_support::TempDir dir;
    std::vector<std::string> names = shippedNames();
    for (const char* required : {"animals", "foods", "life", "travels", "winter", "user_puzzles", "more"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), required), names.end()) << required;
    }
    std::set<int> sides;
    int withPuzzles = 0;
    for (const char* lang : {"en", "ko", "ja"}) {
        UserData::getInstance()->setLang(lang);
        for (const std::string& name : names) {
            SCOPED_TRACE(name + " in " + lang);
            Package p(name, false);
            // An assertion that ends the test, since the loop below reads the pixels of each
            // picture.
            ASSERT_EQ(p.getState(), Package::LoadState::WITH_IMAGES);
            EXPECT_FALSE(p._title.empty());
            // These two carry a title but no puzzles, and the continue also skips the icon checks.
            if (name == "user_puzzles" || name == "more") {
                EXPECT_TRUE(p._puzzles.empty());
                continue;
            }
            EXPECT_GE(p._puzzles.size(), 12u);
            // Adds 1 in the English pass only; otherwise five packages would count as 15 over the
            // three languages.
            withPuzzles += std::string(lang) == "en";
            for (const Package::Puzzle& puzzle : p._puzzles) {
                SCOPED_TRACE(puzzle.name);
                EXPECT_FALSE(puzzle.title.empty());
                EXPECT_TRUE(PackageName::isValidPuzzleKey(puzzle.name));
                ASSERT_NE(puzzle.image, nullptr);
                int side = puzzle.image->getWidth();
                EXPECT_EQ(puzzle.image->getHeight(), side);
                EXPECT_TRUE(Board::isValidSide(side));
                // A puzzle's name starts with its side in two digits: side 15 needs "15", and a
                // side of 5 would need "05".
                EXPECT_EQ(puzzle.name.substr(0, 2), (side < 10 ? "0" : "") + std::to_string(side));
                EXPECT_NE(PuzzleSolution::fromImage(puzzle.image->getData(), puzzle.image->getDataLen(), side,
                                                    puzzle.image->getHeight()),
                          nullptr);
                sides.insert(side);
            }
            EXPECT_TRUE(std::filesystem::exists(p.getIconPath(false)));
            EXPECT_TRUE(std::filesystem::exists(p.getIconPath(true)));
        }
    }
    // Of the seven required names two hold no puzzles, which leaves at least 5.
    EXPECT_GE(withPuzzles, 5);
    // Exact equality: a side that no package uses fails the test, and so does an additional one.
    EXPECT_EQ(sides, (std::set<int>{10, 15, 20, 25, 30}));
}

// The site stand-in's catalogue packages are told apart from the shipped ones on the strip: titles,
// puzzles and button pictures of their own.
TEST(SitePackages, TheCataloguesPackagesHaveTitlesPuzzlesAndIconsOfTheirOwn) {
    testing_support::TempDir dir;
    UserData::getInstance()->setLang("en");
    const std::string site = std::string(PULO_BINARY_DIR) + "/site/pulo/";
    auto bytes = [](const std::string& path) {
        return engine::FileUtils::getInstance()->getDataFromFile(path);
    };
    struct Case {
        const char* id;
        const char* title;
        const char* like;  // the shipped package it stands beside
    };
    std::vector<engine::Data> icons;
    for (const Case& c : {Case{"pkg_extra_winter", "Winter Extra", "winter"},
                          Case{"pkg_extra_foods", "Kitchen Extra", "foods"}}) {
        SCOPED_TRACE(c.id);
        // Puts the archive where Package can find it by id. This overload throws if the source is
        // absent or the target exists, which fails the test.
        std::filesystem::copy_file(site + c.id + ".pkg", dir.file(std::string(c.id) + ".pkg"));
        Package extra(c.id, false);
        ASSERT_EQ(extra.getState(), Package::LoadState::WITH_IMAGES);
        EXPECT_EQ(extra._title, c.title);
        EXPECT_GE(extra._puzzles.size(), 3u);
        Package shipped(c.like, true);
        ASSERT_TRUE(shipped.isLoaded());
        EXPECT_NE(extra._title, shipped._title);
        for (const Package::Puzzle& puzzle : extra._puzzles) {
            ASSERT_NE(puzzle.image, nullptr) << puzzle.name;
            // Compares every pair, so one puzzle name shared with the shipped package is enough to
            // fail.
            for (const Package::Puzzle& other : shipped._puzzles) EXPECT_NE(puzzle.name, other.name);
        }
        const auto icon = bytes(site + "icons/" + c.id + ".png");
        // Two unreadable files would both give empty data and compare equal below, so emptiness is
        // ruled out first.
        ASSERT_FALSE(icon.empty());
        EXPECT_EQ(icon, bytes(extra.getIconPath(false)));
        EXPECT_NE(icon, bytes(shipped.getIconPath(false)));
        icons.push_back(icon);
    }
    // Both entries exist here, because a failed assertion in the loop would have ended the test
    // earlier.
    EXPECT_NE(icons[0], icons[1]);
}
