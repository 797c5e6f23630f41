// The board as players see it on the screen shapes the app meets: the whole grid inside the
// frame, and column clues whose numbers stay apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Classes/AppDelegate.h"
#include "Classes/GameScene.h"
#include "Classes/MyResources.h"
#include "Classes/Package.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/base/Image.h"
#include "tests/support/Harness.h"
#include "tests/support/TempDir.h"

using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {

// Opens a shipped puzzle on a frame of the given size, with the design size the app picks for it.
class BoardOnFrame {
public:
    // The harness is built in the initializer list, so the engine is up before the body asks for
    // the resources. The design size comes from the app's own rule, which keeps these tests in
    // line with a real launch.
    explicit BoardOnFrame(const Size& frame)
        : harness(frame, AppDelegate::designSizeFor(frame.width, frame.height)) {
        MyResources::getInstance();
    }
    // Returns null when the scene cannot be created or run. Each call replaces the running scene,
    // so a GameScene from an earlier call must not be used after the next one.
    GameScene* open(Package& package, Package::Puzzle& puzzle) {
        engine::Scene* scene = GameScene::createScene(package._name, puzzle.name, puzzle.title, puzzle.image);
        if (!scene || !harness.runScene(scene)) return nullptr;
        return harness.findByType<GameScene>();
    }
    engine::test::Harness harness;
};

// A node's box in world coordinates.
Rect worldBox(engine::Node* node) {
    // The bounding box is in the parent's coordinates, so its corners are converted through the
    // parent, which must exist. Under a parent at the origin with scale 0.5, a box from 100 to 200
    // becomes 50 to 100. Two corners are enough only while nothing above the node is rotated.
    const Rect local = node->getBoundingBox();
    engine::Node* parent = node->getParent();
    const Vec2 a = parent->convertToWorldSpace(Vec2(local.getMinX(), local.getMinY()));
    const Vec2 b = parent->convertToWorldSpace(Vec2(local.getMaxX(), local.getMaxY()));
    return Rect(a.x, a.y, b.x - a.x, b.y - a.y);
}

// Every puzzle of the shipped packages with the given side.
template <class Fn>
void forEachShippedPuzzle(const std::vector<int>& sides, Fn fn) {
    std::vector<std::string> names;
    // With an error code the iterator does not throw on a missing directory but yields no entries,
    // and the check for an empty list then reports it.
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(PULO_ASSET_DIR) + "/packages", ec))
        if (entry.path().extension() == ".pkg") names.push_back(entry.path().stem().string());
    // Directory order is unspecified; sorting makes the boards come in the same order on every
    // run.
    std::sort(names.begin(), names.end());
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        Package package(name, false);
        for (Package::Puzzle& puzzle : package._puzzles) {
            if (!puzzle.image) continue;
            const int side = puzzle.image->getWidth();
            if (std::find(sides.begin(), sides.end(), side) != sides.end()) fn(package, puzzle);
        }
    }
}

}  // namespace

// Checks two right edges on each board, the grid's and the last column clue's, since either could
// pass the screen edge alone. The frames range from a ratio of 1.67 (480x800) to 2.17 (1125x2436).
TEST(BoardFit, EveryBoardEndsInsideTheFrameOnEveryScreenShape) {
    testing_support::TempDir dir;
    const Size frames[] = {{405, 720}, {480, 800}, {720, 1280}, {1080, 1920}, {1125, 2436}};
    for (const Size& frame : frames) {
        BoardOnFrame screen(frame);
        const float visibleWidth = screen.harness.director()->getVisibleSize().width;
        Package package("animals", true);
        for (const char* key : {"10_cat", "15_owl", "20_elephant", "25_giraffe", "30_lion"}) {
            Package::Puzzle* puzzle = package.loadImage(key);
            ASSERT_NE(nullptr, puzzle) << key;
            GameScene* game = screen.open(package, *puzzle);
            ASSERT_NE(nullptr, game) << key;
            const BoardGeometry& g = game->getGeometry();
            // The grid starts after the left margin of the board node, so its right end is margin
            // plus board length, converted to world units to take in the node's scale and
            // position.
            const float gridRight =
                game->getBoardNode()
                    ->convertToWorldSpace(Vec2(g.metrics().leftMargin + g.boardLength(), 0))
                    .x;
            const float lastClueRight =
                worldBox(game->getColumnHintLabel(game->getSize() - 1)->getParent()).getMaxX();
            // The 0.01 allows for float rounding where a board fills the width exactly.
            EXPECT_LE(gridRight, visibleWidth + 0.01f) << key << " on " << frame.width << "x" << frame.height;
            EXPECT_LE(lastClueRight, visibleWidth + 0.01f)
                << key << " on " << frame.width << "x" << frame.height;
        }
    }
}

// "19" above "19" in neighbouring columns must not read "1919": no glyph of one column's
// numbers reaches into a glyph of the next column's on the same height.
TEST(BoardFit, NeighbouringColumnNumbersNeverTouchOnTheLargeShippedBoards) {
    testing_support::TempDir dir;
    BoardOnFrame screen(Size(720, 1280));
    int boards = 0;
    forEachShippedPuzzle({25, 30}, [&](Package& package, Package::Puzzle& puzzle) {
        GameScene* game = screen.open(package, puzzle);
        ASSERT_NE(nullptr, game) << package._name << "/" << puzzle.name;
        ++boards;
        auto glyphs = [game](int column) {
            std::vector<Rect> boxes;
            engine::Label* label = game->getColumnHintLabel(column);
            // Characters without a sprite give a null letter and are skipped, so only visible
            // digits are compared.
            for (int i = 0; i < label->getStringLength(); ++i)
                if (engine::Sprite* letter = label->getLetter(i)) boxes.push_back(worldBox(letter));
            return boxes;
        };
        // Only direct neighbours are compared, which makes 29 pairs on a board of 30.
        for (int c = 0; c + 1 < game->getSize(); ++c) {
            const std::vector<Rect> left = glyphs(c), right = glyphs(c + 1);
            for (const Rect& a : left)
                for (const Rect& b : right) {
                    // Heights overlap only if each box starts below the other's top: 100 to 120
                    // and 110 to 130 do, 100 to 120 and 120 to 140 do not. As the first box
                    // belongs to the left column, comparing its right edge with the other's left
                    // edge is then enough, and boxes that merely meet pass.
                    const bool sameHeight = a.getMinY() < b.getMaxY() && b.getMinY() < a.getMaxY();
                    EXPECT_FALSE(sameHeight && a.getMaxX() > b.getMinX())
                        << package._name << "/" << puzzle.name << " columns " << c << " and " << c + 1;
                }
        }
    });
    // Without a minimum the test would pass with no board checked, for instance if no picture had
    // a side of 25 or 30.
    EXPECT_GE(boards, 10);
}
