// The board and game-pad builders on their own, as a screen other than the play screen (the
// puzzle maker) calls them: no puzzle, no session, only a geometry and a cell prefix.
#include <gtest/gtest.h>

#include "Classes/BoardBuilder.h"
#include "Classes/GamePadBuilder.h"
#include "Classes/MyResources.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "tests/support/Harness.h"
#include "tests/support/TempDir.h"

namespace {

class BoardBuilderTest : public ::testing::Test {
protected:
    void SetUp() override { MyResources::getInstance(); }
    testing_support::TempDir dir;
    engine::test::Harness harness;
};

TEST_F(BoardBuilderTest, ABoardWithoutAPuzzle) {
    for (int side : {10, 20, 30}) {
        SCOPED_TRACE(side);
        const BoardGeometry geometry(side, 1.f);
        const std::string prefix = "rect" + std::to_string(side);
        BoardBuilder::Board board = BoardBuilder::build(geometry, prefix);
        ASSERT_NE(nullptr, board.root);
        EXPECT_EQ(board.root, board.gridLayer->getParent());
        ASSERT_EQ(static_cast<size_t>(side * side), board.cellNodes.size());
        // Bottom row first: the first background cell is the bottom-left one.
        EXPECT_EQ(geometry.cellCenter(0, side - 1), board.cellNodes.front()->getPosition());
        EXPECT_EQ(BoardGeometry::cellTag(side - 1, 0), board.cellNodes.back()->getTag());
        EXPECT_FALSE(board.columnBar->isVisible());
        EXPECT_FALSE(board.rowBar->isVisible());
        EXPECT_FALSE(board.cursorFrame->isVisible());

        // The maker's first clues are a lone "0".
        BoardBuilder::RowClue row = BoardBuilder::rowClue(geometry, prefix, 0, "0", 0);
        ASSERT_NE(nullptr, row.label);
        EXPECT_EQ(row.label->getParent(), row.container);
        EXPECT_GT(row.width, geometry.metrics().clueInset);
        BoardBuilder::ColumnClue column = BoardBuilder::columnClue(geometry, prefix, side - 1, "0");
        ASSERT_NE(nullptr, column.label);
        EXPECT_EQ(column.label->getParent(), column.plate);
        EXPECT_GE(column.height, geometry.metrics().clueFontSize);
    }
}

TEST_F(BoardBuilderTest, AMissingCellFrameBuildsNothing) {
    EXPECT_EQ(nullptr, BoardBuilder::build(BoardGeometry(10, 1.f), "no_such_prefix").root);
}

TEST_F(BoardBuilderTest, TheArrowPadShowsTheHeldDirection) {
    std::vector<std::pair<PadInput::ArrowDir, bool>> calls;
    GamePadBuilder::ArrowPad pad = GamePadBuilder::arrowPad(0.8f, [&calls](PadInput::ArrowDir d, bool press) {
        calls.push_back({d, press});
    });
    ASSERT_NE(nullptr, pad.panel);
    EXPECT_EQ(720, pad.panel->getContentSize().width);
    EXPECT_FLOAT_EQ(0.8f, pad.dpad->getScale());
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(pad.panel);
    ASSERT_TRUE(harness.runScene(scene));

    const auto up = static_cast<int>(PadInput::ArrowDir::UP);
    harness.touchDown(1, pad.dpad->convertToWorldSpace(engine::Vec2(170, 290)));
    harness.step();
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(PadInput::ArrowDir::UP, calls[0].first);
    EXPECT_TRUE(calls[0].second);
    EXPECT_TRUE(pad.pressed[up]->isVisible());
    // A popup lets go of the touch: the direction is released once, the look hidden.
    pad.release();
    pad.release();
    ASSERT_EQ(2u, calls.size());
    EXPECT_FALSE(calls[1].second);
    EXPECT_FALSE(pad.pressed[up]->isVisible());
}

}  // namespace
