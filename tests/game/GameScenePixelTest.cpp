// A 15 x 15 board with filled, marked and crossed cells, a highlighted row and column and the
// cursor frame, drawn offscreen and compared with a stored reference picture. Set
// PULO_UPDATE_FIXTURES to write the reference instead.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/GameScene.h"
#include "Classes/MyResources.h"
#include "engine/Scene.h"
#include "tests/game/ShippedPuzzle.h"
#include "tests/support/Harness.h"
#include "tests/support/PixelCompare.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TempDir.h"

namespace {

// The 720 x 1280 design on a 720 x 1280 screen: one grid line is one pixel.
const int kWidth = 720;
const int kHeight = 1280;
constexpr float kPixelsPerPoint = kWidth / 720.f;

struct Px {
    int r, g, b;
};

// A pixel at design coordinates (from the bottom-left).
Px at(const std::vector<unsigned char>& rgba, float x, float y) {
    const int px = static_cast<int>(x * kPixelsPerPoint),
              py = kHeight - 1 - static_cast<int>(y * kPixelsPerPoint);
    const unsigned char* p = &rgba[(static_cast<size_t>(py) * kWidth + px) * 4];
    return {p[0], p[1], p[2]};
}

TEST(GameScenePixel, APaintedFifteenBoardMatchesTheReference) {
    testing_support::OffscreenGL gl(kWidth, kHeight);
    PULO_REQUIRE_GL(gl);
    testing_support::TempDir dir;
    engine::test::Harness harness(engine::Size(kWidth, kHeight), engine::Size(720, 1280));
    MyResources::getInstance();
    engine::Image* owl = testing_support::loadShippedPuzzle("animals", "15_owl");
    ASSERT_NE(nullptr, owl);
    engine::Scene* scene = GameScene::createScene("animals", "15_owl", "Owl", owl);
    ASSERT_NE(nullptr, scene);
    ASSERT_TRUE(harness.runScene(scene));
    GameScene* game = harness.findByType<GameScene>();
    ASSERT_NE(nullptr, game);
    EXPECT_FLOAT_EQ(1.f, game->getGeometry().lineWidth());

    // The owl's top row solved, some of its face filled, two marks and a few crosses.
    for (int c : {1, 2, 12, 13}) game->fillRect(c, 0, GameScene::CursorType::FILL, true);
    for (int c : {0, 3, 11, 14}) game->fillRect(c, 0, GameScene::CursorType::X, true);
    for (int c = 1; c <= 13; ++c) game->fillRect(c, 2, GameScene::CursorType::FILL, true);
    game->fillRect(5, 5, GameScene::CursorType::MARK, true);
    game->fillRect(9, 5, GameScene::CursorType::MARK, true);
    for (int r = 4; r <= 7; ++r) game->fillRect(7, r, GameScene::CursorType::FILL, true);
    for (int r = 10; r <= 12; ++r) game->fillRect(7, r, GameScene::CursorType::X, true);
    // The game pad's cursor over cell (10, 9), with its bars.
    game->getColumnBar()->setVisible(true);
    game->getColumnBar()->setPosition(game->getGeometry().columnBarPosition(10));
    game->getRowBar()->setVisible(true);
    game->getRowBar()->setPosition(game->getGeometry().rowBarPosition(9));
    engine::Rect frame = game->getGeometry().cursorFrame(10, 9);
    game->getCursorFrame()->setVisible(true);
    game->getCursorFrame()->setPosition(frame.origin);
    harness.step(2);

    std::vector<unsigned char> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(testing_support::readFrame(rgba, w, h));
    ASSERT_EQ(kWidth, w);
    ASSERT_EQ(kHeight, h);

    // A few pixels by hand, so a wrong reference cannot hide a wrong picture: the screen's
    // background beside the board, and the grid line between two empty cells of the last row.
    const Px bg = at(rgba, 4, 300);
    EXPECT_NEAR(37, bg.r, 2);
    EXPECT_NEAR(41, bg.g, 2);
    EXPECT_NEAR(50, bg.b, 2);
    const BoardGeometry& g = game->getGeometry();
    engine::Vec2 origin = game->getGridLayer()->convertToWorldSpace(engine::Vec2::kZero);
    const Px line = at(rgba, origin.x + g.pitch() - g.lineWidth() / 2, origin.y + g.metrics().cell / 2);
    EXPECT_NEAR(65, line.r, 3);
    EXPECT_NEAR(91, line.g, 3);
    EXPECT_NEAR(114, line.b, 3);

    std::string message;
    EXPECT_TRUE(testing_support::matchesReference(
        rgba, w, h, std::string(PULO_SOURCE_DIR) + "/tests/fixtures/gamescene/board15.png", 24, w * h / 400,
        message))
        << message;
}

}  // namespace
