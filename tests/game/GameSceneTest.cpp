// The play screen's board driven headless: a real GameScene over a shipped puzzle, scripted
// touches through the harness, and what they leave in the cells, the clues and the history.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/GameScene.h"
#include "Classes/MyResources.h"
#include "Classes/PuzzleCode.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/Image.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "tests/game/ShippedPuzzle.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/Harness.h"
#include "tests/support/TempDir.h"

using engine::Vec2;
using CursorType = GameScene::CursorType;

namespace {

// animals/15_owl, rows from the top.
const std::vector<std::string> kOwl = {
    ".##.........##.", ".###.......###.", ".#############.", "##...#####...##", "#.....###.....#",
    "#..##..#..##..#", "#..##..#..##..#", "#.....###.....#", "##...##.##...##", ".######.######.",
    ".#####...#####.", ".##.##...##.##.", ".#############.", "..###.###.###..", "..#.#.#.#.#.#..",
};

class GameSceneTest : public ::testing::Test {
protected:
    // The launch hook makes the resources (and loads the sprite sheet) before any screen.
    void SetUp() override { MyResources::getInstance(); }

    GameScene* open(const std::string& package, const std::string& puzzle, engine::Image* image) {
        engine::Scene* scene = GameScene::createScene(package, puzzle, "Owl", image);
        if (!scene) return nullptr;
        EXPECT_TRUE(harness.runScene(scene));
        return harness.findByType<GameScene>();
    }
    GameScene* openOwl() {
        engine::Image* image = testing_support::loadShippedPuzzle("animals", "15_owl");
        EXPECT_NE(nullptr, image);
        game = open("animals", "15_owl", image);
        return game;
    }

    // The centre of a cell (row from the top) in design coordinates; columns or rows outside
    // the grid give points on the clues or beside the board.
    Vec2 cell(float column, float row) const {
        const BoardGeometry& g = game->getGeometry();
        const auto& m = g.metrics();
        Vec2 local(m.leftMargin + column * g.pitch() + m.cell / 2,
                   g.rootHeight() - m.topMargin - row * g.pitch() - m.cell / 2);
        return game->getBoardNode()->convertToWorldSpace(local);
    }

    void tap(int column, int row) { harness.tap(cell(column, row)); }
    // Down on the first cell, one move per following cell, up on the last.
    void drag(const std::vector<Vec2>& cells, int id = 0) {
        harness.touchDown(id, cell(cells.front().x, cells.front().y));
        harness.step();
        for (size_t i = 1; i < cells.size(); ++i) {
            harness.touchMove(id, cell(cells[i].x, cells[i].y));
            harness.step();
        }
        harness.touchUp(id, cell(cells.back().x, cells.back().y));
        harness.step();
    }

    std::string row(int r) const {
        std::string s;
        for (int c = 0; c < game->getSize(); ++c) s += ".#?x"[game->getBoard().cell(c, r)];
        return s;
    }

    testing_support::TempDir dir;
    engine::test::Harness harness;
    GameScene* game = nullptr;
};

TEST_F(GameSceneTest, OpensAShippedPuzzleWithItsSolutionAndAnEmptyBoard) {
    ASSERT_NE(nullptr, openOwl());
    EXPECT_EQ(15, game->getSize());
    for (int r = 0; r < 15; ++r)
        for (int c = 0; c < 15; ++c)
            EXPECT_EQ(kOwl[r][c] == '#' ? 1 : 0, game->getSolution().cell(c, r)) << c << "," << r;
    EXPECT_EQ((LineClues::Clue{2, 2}), game->getSolution().rowClue(0));
    EXPECT_EQ((LineClues::Clue{1, 1, 1, 1, 1, 1}), game->getSolution().rowClue(14));
    EXPECT_TRUE(game->getBoard().isEmpty());
    EXPECT_EQ(1u, game->getHistory().size());
    EXPECT_EQ(0, game->getHistory().index());
    EXPECT_EQ(CursorType::FILL, game->getCursorType());
    EXPECT_TRUE(game->getBoardTouchListener()->isEnabled());

    // 225 background cells, tagged column low and row (from the top) high.
    int cells = 0;
    for (engine::Node* n : game->getGridLayer()->getChildren())
        if (dynamic_cast<engine::Sprite*>(n) && n->getLocalZOrder() == 0) ++cells;
    EXPECT_EQ(225, cells);
    engine::Node* topRight = game->getGridLayer()->getChildByTag(14 + 65536 * 0);
    ASSERT_NE(nullptr, topRight);
    EXPECT_FLOAT_EQ(14 * 39 + 19, topRight->getPosition().x);
    EXPECT_FLOAT_EQ(14 * 39 + 19, topRight->getPosition().y);
    // On a 720 x 1280 screen the root's top-left corner is 103 points below the top.
    engine::Rect box = game->getBoardNode()->getBoundingBox();
    EXPECT_FLOAT_EQ(1280 - 103, box.getMaxY());
    EXPECT_FLOAT_EQ(0, box.getMinX());
    EXPECT_FLOAT_EQ(111 + 584, box.size.height);
}

TEST_F(GameSceneTest, ATapFillsAnEmptyCellAndASecondTapEmptiesIt) {
    ASSERT_NE(nullptr, openOwl());
    tap(1, 0);
    EXPECT_EQ(1, game->getBoard().cell(1, 0));
    ASSERT_NE(nullptr, game->getCellSprite(1, 0));
    EXPECT_EQ(game->getGridLayer(), game->getCellSprite(1, 0)->getParent());
    EXPECT_EQ(2u, game->getHistory().size());
    EXPECT_FALSE(game->getColumnBar()->isVisible());
    EXPECT_FALSE(game->getRowBar()->isVisible());
    EXPECT_FALSE(game->getCursorFrame()->isVisible());

    tap(1, 0);
    EXPECT_EQ(0, game->getBoard().cell(1, 0));
    EXPECT_EQ(nullptr, game->getCellSprite(1, 0));
    EXPECT_EQ(3u, game->getHistory().size());
    EXPECT_EQ(2, game->getHistory().index());
}

TEST_F(GameSceneTest, TheCrossToolOnAFilledCellFollowsTheOverwriteSetting) {
    struct Case {
        bool overwrite;
        int after;
    };
    for (const Case& k : {Case{false, 0}, Case{true, 3}}) {
        ASSERT_NE(nullptr, openOwl());
        game->setOverwriteWithoutToggle(k.overwrite);
        tap(4, 4);
        game->toolToggled(CursorType::X, true);
        tap(4, 4);
        EXPECT_EQ(k.after, game->getBoard().cell(4, 4)) << "overwrite " << k.overwrite;
        EXPECT_EQ(k.after != 0, game->getCellSprite(4, 4) != nullptr);
    }
}

TEST_F(GameSceneTest, AHorizontalDragFillsTheEmptyCellsAndThenErasesAFullRun) {
    ASSERT_NE(nullptr, openOwl());
    tap(3, 5);
    drag({{2, 5}, {3, 5}, {4, 5}});
    EXPECT_EQ("..###..........", row(5));
    ASSERT_EQ(3u, game->getHistory().size());
    drag({{2, 5}, {3, 5}, {4, 5}});
    EXPECT_EQ("...............", row(5));
    EXPECT_EQ(4u, game->getHistory().size());
}

TEST_F(GameSceneTest, AVerticalDragPaintsOneColumnWithTheCurrentTool) {
    ASSERT_NE(nullptr, openOwl());
    game->toolToggled(CursorType::MARK, true);
    drag({{6, 2}, {6, 3}, {6, 4}, {6, 5}});
    for (int r = 0; r < 15; ++r) EXPECT_EQ(r >= 2 && r <= 5 ? 2 : 0, game->getBoard().cell(6, r)) << r;
    EXPECT_EQ(2u, game->getHistory().size());
    // Upwards gives the same run.
    game->toolToggled(CursorType::X, true);
    drag({{7, 5}, {7, 4}, {7, 3}, {7, 2}});
    for (int r = 0; r < 15; ++r) EXPECT_EQ(r >= 2 && r <= 5 ? 3 : 0, game->getBoard().cell(7, r)) << r;
}

TEST_F(GameSceneTest, ADragThatTurnsACornerKeepsTheLineItStartedOn) {
    ASSERT_NE(nullptr, openOwl());
    harness.touchDown(0, cell(2, 2));
    harness.step();
    // A diagonal step straight from the start keeps the frame on the start cell.
    harness.touchMove(0, cell(3, 3));
    harness.step();
    EXPECT_EQ(game->getGeometry().cursorFrame(2, 2).origin, game->getCursorFrame()->getPosition());
    harness.touchMove(0, cell(5, 2));
    harness.step();
    // Once on the row, the finger's row no longer matters.
    harness.touchMove(0, cell(6, 6));
    harness.step();
    engine::Rect frame = game->getGeometry().selectionFrame({2, 2}, {6, 2});
    EXPECT_TRUE(game->getCursorFrame()->isVisible());
    EXPECT_EQ(frame.origin, game->getCursorFrame()->getPosition());
    EXPECT_FLOAT_EQ(frame.size.width, game->getCursorFrame()->getContentSize().width);
    EXPECT_FLOAT_EQ(frame.size.height, game->getCursorFrame()->getContentSize().height);
    harness.touchUp(0, cell(6, 6));
    harness.step();
    EXPECT_EQ("..#####........", row(2));
    for (int r = 3; r < 15; ++r) EXPECT_EQ("...............", row(r)) << r;
}

TEST_F(GameSceneTest, ADragOffTheBoardKeepsItsSelectionAndPaintsOnRelease) {
    ASSERT_NE(nullptr, openOwl());
    harness.touchDown(0, cell(10, 8));
    harness.step();
    harness.touchMove(0, cell(12, 8));
    harness.step();
    // Onto the row clues, then below the board: the bars follow, the run stays.
    harness.touchMove(0, cell(-2, 8));
    harness.step();
    EXPECT_FALSE(game->getColumnBar()->isVisible());
    EXPECT_TRUE(game->getRowBar()->isVisible());
    harness.touchMove(0, cell(12, 17));
    harness.step();
    EXPECT_FALSE(game->getColumnBar()->isVisible());
    EXPECT_FALSE(game->getRowBar()->isVisible());
    EXPECT_TRUE(game->getCursorFrame()->isVisible());
    harness.touchUp(0, cell(12, 17));
    harness.step();
    EXPECT_EQ("..........###..", row(8));
    EXPECT_FALSE(game->getCursorFrame()->isVisible());
    EXPECT_EQ(2u, game->getHistory().size());
}

TEST_F(GameSceneTest, ADragFromTheClueIntoTheGridStartsAtTheFirstCellItReaches) {
    ASSERT_NE(nullptr, openOwl());
    drag({{-1, 4}, {0, 4}, {1, 4}, {2, 4}});
    EXPECT_EQ("###............", row(4));
}

TEST_F(GameSceneTest, ACancelledTouchPaintsNothingAndLeavesNoSnapshot) {
    ASSERT_NE(nullptr, openOwl());
    harness.touchDown(0, cell(1, 1));
    harness.step();
    harness.touchMove(0, cell(4, 1));
    harness.step();
    EXPECT_TRUE(game->getCursorFrame()->isVisible());
    harness.touchCancel(0);
    harness.step();
    EXPECT_TRUE(game->getBoard().isEmpty());
    EXPECT_EQ(1u, game->getHistory().size());
    EXPECT_FALSE(game->getCursorFrame()->isVisible());
    EXPECT_FALSE(game->getRowBar()->isVisible());
    // The next touch is followed again.
    tap(1, 1);
    EXPECT_EQ(1, game->getBoard().cell(1, 1));
}

TEST_F(GameSceneTest, ATouchHeldWhenTheScreensInputIsPausedEndsAsCancelled) {
    ASSERT_NE(nullptr, openOwl());
    harness.touchDown(0, cell(1, 1));
    harness.step();
    harness.touchMove(0, cell(4, 1));
    harness.step();
    // What a popup does to the screen beneath it.
    game->getEventDispatcher()->pauseEventListenersForTarget(game, true);
    harness.touchUp(0, cell(4, 1));
    harness.step();
    EXPECT_TRUE(game->getBoard().isEmpty());
    EXPECT_EQ(1u, game->getHistory().size());
    EXPECT_FALSE(game->getCursorFrame()->isVisible());
    game->getEventDispatcher()->resumeEventListenersForTarget(game, true);
    tap(2, 2);
    EXPECT_EQ(1, game->getBoard().cell(2, 2));
}

TEST_F(GameSceneTest, ASecondFingerIsIgnoredWhileOneDrags) {
    ASSERT_NE(nullptr, openOwl());
    harness.touchDown(0, cell(0, 3));
    harness.step();
    harness.touchDown(1, cell(9, 9));
    harness.step();
    harness.touchMove(0, cell(2, 3));
    harness.step();
    harness.touchUp(1, cell(9, 9));
    harness.step();
    harness.touchUp(0, cell(2, 3));
    harness.step();
    EXPECT_EQ("###............", row(3));
    EXPECT_EQ(0, game->getBoard().cell(9, 9));
    EXPECT_EQ(2u, game->getHistory().size());
}

TEST_F(GameSceneTest, ATouchThatChangesNothingKeepsTheHistoryAndItsRedoSteps) {
    ASSERT_NE(nullptr, openOwl());
    tap(0, 0);
    tap(1, 0);
    game->undoButtonLambda(nullptr);
    ASSERT_EQ(1, game->getHistory().index());
    ASSERT_EQ(3u, game->getHistory().size());
    // A tap on a row clue highlights its row and paints nothing.
    harness.touchDown(0, cell(-1, 6));
    harness.step();
    EXPECT_TRUE(game->getRowBar()->isVisible());
    EXPECT_EQ(game->getGeometry().rowBarPosition(6), game->getRowBar()->getPosition());
    harness.touchUp(0, cell(-1, 6));
    harness.step();
    EXPECT_FALSE(game->getRowBar()->isVisible());
    // A drag over cells painted with another tool with no empty cell changes nothing either.
    game->toolToggled(CursorType::X, true);
    tap(0, 1);
    tap(1, 1);
    game->toolToggled(CursorType::FILL, true);
    const size_t before = game->getHistory().size();
    drag({{0, 1}, {1, 1}});
    EXPECT_EQ(before, game->getHistory().size());
    EXPECT_EQ("xx.............", row(1));
    EXPECT_TRUE(game->getHistory().canRedo() == false);  // the crosses dropped the redo step
}

TEST_F(GameSceneTest, UndoAndRedoRestoreTheSnapshotsExactlyWhateverTheOverwriteSetting) {
    for (bool overwrite : {false, true}) {
        ASSERT_NE(nullptr, openOwl());
        game->setOverwriteWithoutToggle(overwrite);
        tap(0, 0);                                    // filled
        game->toolToggled(CursorType::X, true);
        tap(1, 0);                                    // crossed
        game->toolToggled(CursorType::MARK, true);
        tap(2, 0);                                    // marked
        const std::string three = row(0);
        game->setOverwriteWithoutToggle(true);
        game->toolToggled(CursorType::FILL, true);
        // No empty cell: the fill empties, the others become filled.
        drag({{0, 0}, {1, 0}, {2, 0}});
        EXPECT_EQ(".##............", row(0));
        game->setOverwriteWithoutToggle(overwrite);
        game->undoButtonLambda(nullptr);
        EXPECT_EQ(three, row(0)) << "overwrite " << overwrite;
        EXPECT_EQ("#x?............", row(0));
        game->undoButtonLambda(nullptr);
        game->undoButtonLambda(nullptr);
        game->undoButtonLambda(nullptr);
        EXPECT_TRUE(game->getBoard().isEmpty());
        game->undoButtonLambda(nullptr);  // at the start: nothing
        EXPECT_EQ(0, game->getHistory().index());
        for (int i = 0; i < 4; ++i) game->redoButtonLambda(nullptr);
        EXPECT_EQ(".##............", row(0));
        EXPECT_EQ(nullptr, game->getCellSprite(0, 0));
        for (int c = 1; c < 3; ++c) EXPECT_NE(nullptr, game->getCellSprite(c, 0));
        game->redoButtonLambda(nullptr);  // at the newest: nothing
        EXPECT_EQ(4, game->getHistory().index());
    }
}

TEST_F(GameSceneTest, AConfirmedResetEmptiesTheBoardAndIsWrittenOnLeaving) {
    ASSERT_NE(nullptr, openOwl());
    EXPECT_FALSE(game->needsSave());
    drag({{0, 2}, {5, 2}});
    EXPECT_TRUE(game->needsSave());
    game->saveBoardInUserData();
    game->reset();
    EXPECT_TRUE(game->getBoard().isEmpty());
    EXPECT_EQ(1u, game->getHistory().size());
    EXPECT_EQ(0, game->getHistory().index());
    EXPECT_EQ(0, game->getPlayClock().playTime());
    for (int c = 0; c < 6; ++c) EXPECT_EQ(nullptr, game->getCellSprite(c, 2));
    EXPECT_TRUE(game->needsSave()) << "the emptied board must replace the stored one";
    game->saveBoardInUserData();
    EXPECT_FALSE(game->needsSave());
}

TEST_F(GameSceneTest, PaintingACellRemovesItsHintBadgeEvenWhenTheValueStays) {
    ASSERT_NE(nullptr, openOwl());
    tap(3, 3);
    engine::Node* badge = engine::Node::create();
    game->getGridLayer()->addChild(badge, 40);
    game->setHintMark(3, 3, badge);
    EXPECT_FALSE(game->fillRect(3, 3, CursorType::FILL, false));
    EXPECT_EQ(1, game->getBoard().cell(3, 3));
    EXPECT_EQ(nullptr, game->getHintMark(3, 3));
    EXPECT_EQ(nullptr, badge->getParent());
}

TEST_F(GameSceneTest, TheCluesFollowThePaintingAndAMatchingBoardIsSolved) {
    ASSERT_NE(nullptr, openOwl());
    EXPECT_FALSE(game->isRowDone(0));
    // Row 0 is ".##.........##.": [2, 2].
    drag({{1, 0}, {2, 0}});
    EXPECT_FALSE(game->isRowDone(0));
    drag({{12, 0}, {13, 0}});
    EXPECT_TRUE(game->isRowDone(0));
    // Marks count as filled: mark every other filled cell of the solution, then one last tap.
    game->toolToggled(CursorType::MARK, true);
    for (int r = 0; r < 15; ++r)
        for (int c = 0; c < 15; ++c)
            if (kOwl[r][c] == '#' && game->getBoard().cell(c, r) == 0 && !(r == 14 && c == 12))
                game->fillRect(c, r, CursorType::MARK, true);
    EXPECT_FALSE(game->isSolved());
    tap(12, 14);
    EXPECT_TRUE(game->isSolved());
    harness.step();
    EXPECT_FALSE(game->needsSave()) << "a solved board is not saved";
}

TEST_F(GameSceneTest, SharedPuzzlesComeFromTheirCodeAndBadPuzzlesAreRefused) {
    Board cells = Board::fromRows({"##........", "#.........", "..........", "..........", "..........",
                                   "..........", "..........", "..........", "..........", ".........#"});
    const std::string code = PuzzleCode::encode(cells);
    game = open(GameScene::kUserPuzzlesPackage, code, nullptr);
    ASSERT_NE(nullptr, game);
    EXPECT_EQ(10, game->getSize());
    EXPECT_EQ((LineClues::Clue{2}), game->getSolution().rowClue(0));
    ASSERT_NE(nullptr, game->getImage());
    EXPECT_EQ(10, game->getImage()->getWidth());
    EXPECT_EQ(255, game->getImage()->getData()[3]);   // filled: opaque
    EXPECT_EQ(0, game->getImage()->getData()[2 * 4 + 3]);

    testing_support::CapturedLog log;
    // A code whose alphabet or length is wrong, or a side of 12.
    std::string badAlphabet = code;
    badAlphabet[5] = '+';
    Board twelve(12);
    twelve.setCell(0, 0, 1);
    EXPECT_EQ(nullptr, GameScene::createScene(GameScene::kUserPuzzlesPackage, badAlphabet, "", nullptr));
    EXPECT_EQ(nullptr, GameScene::createScene(GameScene::kUserPuzzlesPackage, code.substr(1), "", nullptr));
    EXPECT_EQ(nullptr, GameScene::createScene(GameScene::kUserPuzzlesPackage,
                                              PuzzleCode::encode(twelve), "", nullptr));
    // The code path is the package's, not the missing picture's: a package puzzle named like a
    // code without its picture is refused, and a shared puzzle ignores a picture it is handed.
    EXPECT_EQ(nullptr, GameScene::createScene("animals", code, "", nullptr));

    engine::Image* owl = testing_support::loadShippedPuzzle("animals", "15_owl");
    engine::Scene* shared = GameScene::createScene(GameScene::kUserPuzzlesPackage, code, "", owl);
    ASSERT_NE(nullptr, shared);
    EXPECT_EQ(10, harness.findByType<GameScene>(shared)->getSize());

    // Pictures: not square, a side no board has, one too big for the board.
    auto picture = [](int w, int h) {
        std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4, 255);
        auto* img = new engine::Image();
        img->initWithRawData(px.data(), px.size(), w, h, 8);
        img->autorelease();
        return img;
    };
    EXPECT_EQ(nullptr, GameScene::createScene("animals", "a", "", picture(15, 10)));
    EXPECT_EQ(nullptr, GameScene::createScene("animals", "a", "", picture(12, 12)));
    EXPECT_EQ(nullptr, GameScene::createScene("animals", "a", "", picture(35, 35)));
    EXPECT_NE(nullptr, GameScene::createScene("animals", "a", "", picture(20, 20)));
}

}  // namespace
