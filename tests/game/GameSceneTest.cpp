// The play screen's board driven headless: a real GameScene over a shipped puzzle, scripted
// touches through the harness, and what they leave in the cells, the clues and the history.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/GameScene.h"
#include "Classes/MyResources.h"
#include "Classes/UserData.h"
#include "Classes/logic/PuzzleCode.h"
#include "Classes/logic/PuzzleFacts.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/GLProgram.h"
#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/base/Image.h"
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

// Each TEST_F gets a fresh fixture, so no test sees another's scene. The helpers from cell() to
// row() read the game pointer without checking it, so a test must open a puzzle and assert that it
// is not null before it calls them.
class GameSceneTest : public ::testing::Test {
protected:
    // The launch hook makes the resources (and loads the sprite sheet) before any screen.
    void SetUp() override { MyResources::getInstance(); }

    // A puzzle that createScene refuses gives null here, before the harness is asked to run
    // anything. Otherwise the scene is run first and the GameScene is then looked up by type in
    // the running scene. The title is the same for whatever puzzle is opened.
    GameScene* open(const std::string& package, const std::string& puzzle, engine::Image* image) {
        engine::Scene* scene = GameScene::createScene(package, puzzle, "Owl", image);
        if (!scene) return nullptr;
        EXPECT_TRUE(harness.runScene(scene));
        return harness.findByType<GameScene>();
    }
    // The result is both stored in game and returned. The picture check is not fatal, so callers
    // put ASSERT_NE around this call to stop the test when no scene came up.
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
        // Rows count down from the top while y grows upwards, so the row is subtracted from the
        // root height. For the owl's board, with a pitch of 39 and cells of 38 points, row 0 has
        // its centre at 584 - 19 = 565 and row 14 at 565 - 14 * 39 = 19. Negative or too large
        // values are not clamped, which lets tests touch the clues.
        Vec2 local(m.leftMargin + column * g.pitch() + m.cell / 2,
                   g.rootHeight() - m.topMargin - row * g.pitch() - m.cell / 2);
        return game->getBoardNode()->convertToWorldSpace(local);
    }

    void tap(int column, int row) { harness.tap(cell(column, row)); }

    // The panel's toggles: cross, question mark, fill.
    engine::MenuItemToggle* toggle(CursorType tool) const {
        auto toggles = harness.findAllByType<engine::MenuItemToggle>(game->getControlPanel());
        // The index relies on the order in which the panel's toggles are found, so adding or
        // reordering toggles in the panel means changing this mapping.
        const int index = tool == CursorType::X ? 0 : tool == CursorType::MARK ? 1 : 2;
        // A panel with too few toggles gives null instead of reading past the end of the vector.
        return static_cast<int>(toggles.size()) > index ? toggles[index] : nullptr;
    }
    Vec2 worldPosition(engine::Node* n) const {
        return n->getParent()->convertToWorldSpace(n->getPosition());
    }
    // Taps the tool's toggle on the panel.
    void selectTool(CursorType tool) {
        engine::MenuItemToggle* t = toggle(tool);
        // A fatal check inside a helper ends the helper and not the calling test. The test carries
        // on with the failure recorded and the old tool still selected.
        ASSERT_NE(nullptr, t);
        harness.tap(worldPosition(t));
    }
    // Down on the first cell, one move per following cell, up on the last.
    void drag(const std::vector<Vec2>& cells, int id = 0) {
        // The vectors hold column and row pairs, not screen points, and the list must not be
        // empty. Neighbouring entries may lie far apart: {0, 0} followed by {14, 0} paints all
        // fifteen cells of the row, because the board fills the run between start and end.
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
        // The cell value indexes the string: 0 gives '.', 1 '#', 2 '?' and 3 'x'. Tests can then
        // compare a whole line at once, so a row with a filled, a crossed and a marked cell starts
        // "#x?".
        for (int c = 0; c < game->getSize(); ++c) s += ".#?x"[game->getBoard().cell(c, r)];
        return s;
    }

    // Members are built in this order and destroyed in reverse, so the directory exists before the
    // harness starts and is still there while the harness shuts down.
    testing_support::TempDir dir;
    engine::test::Harness harness;
    // Not owned: this is a plain pointer into the scene that was opened last, and opening another
    // puzzle through openOwl() replaces it.
    GameScene* game = nullptr;
};

TEST_F(GameSceneTest, OpensAShippedPuzzleWithItsSolutionAndAnEmptyBoard) {
    ASSERT_NE(nullptr, openOwl());
    EXPECT_EQ(15, game->getSize());
    for (int r = 0; r < 15; ++r)
        for (int c = 0; c < 15; ++c)
            EXPECT_EQ(kOwl[r][c] == '#' ? 1 : 0, game->getSolution().cell(c, r)) << c << "," << r;
    // Row 0 is ".##.........##.", two runs of two. Row 14 has six single cells, so its clue is six
    // ones.
    EXPECT_EQ((LineClues::Clue{2, 2}), game->getSolution().rowClue(0));
    EXPECT_EQ((LineClues::Clue{1, 1, 1, 1, 1, 1}), game->getSolution().rowClue(14));
    EXPECT_TRUE(game->getBoard().isEmpty());
    // The opening board is itself a snapshot. The history therefore starts with size 1 and index
    // 0, and every later size in these tests is one more than the number of recorded moves.
    EXPECT_EQ(1u, game->getHistory().size());
    EXPECT_EQ(0, game->getHistory().index());
    EXPECT_EQ(CursorType::FILL, game->getCursorType());
    EXPECT_TRUE(game->getBoardTouchListener()->isEnabled());

    // 225 background cells, tagged column low and row (from the top) high.
    int cells = 0;
    // The grid layer holds other children too, such as the sprites of painted cells, so the count
    // is narrowed to sprites at z order 0.
    for (engine::Node* n : game->getGridLayer()->getChildren())
        if (dynamic_cast<engine::Sprite*>(n) && n->getLocalZOrder() == 0) ++cells;
    EXPECT_EQ(225, cells);
    // The row is multiplied by 65536 so that it stays clear of the column. Column 3 of row 2, for
    // example, would have the tag 3 + 131072 = 131075.
    engine::Node* topRight = game->getGridLayer()->getChildByTag(14 + 65536 * 0);
    ASSERT_NE(nullptr, topRight);
    // Both coordinates are 565: the last column is fourteen pitches right of the first, and the
    // top row is fourteen pitches above the bottom one.
    EXPECT_FLOAT_EQ(14 * 39 + 19, topRight->getPosition().x);
    EXPECT_FLOAT_EQ(14 * 39 + 19, topRight->getPosition().y);
    // On a 720 x 1280 screen the root's top-left corner is 103 points below the top.
    engine::Rect box = game->getBoardNode()->getBoundingBox();
    EXPECT_FLOAT_EQ(1280 - 103, box.getMaxY());
    EXPECT_FLOAT_EQ(0, box.getMinX());
    // The height is the 111 points of the column clues plus the grid: 15 cells of 38 points and 14
    // lines of 1 point make 584.
    EXPECT_FLOAT_EQ(111 + 584, box.size.height);
}

TEST_F(GameSceneTest, ATapFillsAnEmptyCellAndASecondTapEmptiesIt) {
    ASSERT_NE(nullptr, openOwl());
    tap(1, 0);
    EXPECT_EQ(1, game->getBoard().cell(1, 0));
    ASSERT_NE(nullptr, game->getCellSprite(1, 0));
    EXPECT_EQ(game->getGridLayer(), game->getCellSprite(1, 0)->getParent());
    EXPECT_EQ(2u, game->getHistory().size());
    // The bars and the frame belong to a touch in progress, so they must be gone once the finger
    // is up.
    EXPECT_FALSE(game->getColumnBar()->isVisible());
    EXPECT_FALSE(game->getRowBar()->isVisible());
    EXPECT_FALSE(game->getCursorFrame()->isVisible());

    tap(1, 0);
    EXPECT_EQ(0, game->getBoard().cell(1, 0));
    EXPECT_EQ(nullptr, game->getCellSprite(1, 0));
    // Emptying a cell is a move of its own. It adds a third snapshot and does not step back to the
    // first, although the two boards are equal.
    EXPECT_EQ(3u, game->getHistory().size());
    EXPECT_EQ(2, game->getHistory().index());
}

TEST_F(GameSceneTest, TheCrossToolOnAFilledCellFollowsTheOverwriteSetting) {
    struct Case {
        bool overwrite;
        int after;
    };
    // The order of the cases matters because moves are saved and the same puzzle is opened twice.
    // The first case ends with the cell emptied again, so the second also starts from an empty
    // board.
    for (const Case& k : {Case{false, 0}, Case{true, 3}}) {
        ASSERT_NE(nullptr, openOwl());
        game->setOverwriteWithoutToggle(k.overwrite);
        tap(4, 4);
        selectTool(CursorType::X);
        tap(4, 4);
        // Without overwriting, the first touch of another tool just clears the cell, giving 0.
        // With it, the cross replaces the fill at once, giving 3.
        EXPECT_EQ(k.after, game->getBoard().cell(4, 4)) << "overwrite " << k.overwrite;
        // A cell has a sprite exactly when its value is not 0, so the picture and the board must
        // agree in both cases.
        EXPECT_EQ(k.after != 0, game->getCellSprite(4, 4) != nullptr);
    }
}

TEST_F(GameSceneTest, AHorizontalDragFillsTheEmptyCellsAndThenErasesAFullRun) {
    ASSERT_NE(nullptr, openOwl());
    // The middle cell is filled beforehand so that the drag covers a mixed run. As long as one
    // cell of the run is empty the drag fills, and the cell that is already filled must stay
    // filled.
    tap(3, 5);
    drag({{2, 5}, {3, 5}, {4, 5}});
    EXPECT_EQ("..###..........", row(5));
    // The opening, the tap and the drag make three snapshots. A drag counts as one move however
    // many cells it paints.
    ASSERT_EQ(3u, game->getHistory().size());
    // The same run now has no empty cell left, so the same gesture erases it.
    drag({{2, 5}, {3, 5}, {4, 5}});
    EXPECT_EQ("...............", row(5));
    EXPECT_EQ(4u, game->getHistory().size());
}

TEST_F(GameSceneTest, AVerticalDragPaintsOneColumnWithTheCurrentTool) {
    ASSERT_NE(nullptr, openOwl());
    selectTool(CursorType::MARK);
    drag({{6, 2}, {6, 3}, {6, 4}, {6, 5}});
    for (int r = 0; r < 15; ++r) EXPECT_EQ(r >= 2 && r <= 5 ? 2 : 0, game->getBoard().cell(6, r)) << r;
    // Choosing a tool leaves the history alone: the size of 2 is the opening and the one drag.
    EXPECT_EQ(2u, game->getHistory().size());
    // Upwards gives the same run.
    selectTool(CursorType::X);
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
    // Column and row have both moved by one, so the direction is still undecided and the frame
    // stays one cell large.
    EXPECT_EQ(game->getGeometry().cursorFrame(2, 2).origin, game->getCursorFrame()->getPosition());
    // This move changes the column alone, which settles the drag on row 2.
    harness.touchMove(0, cell(5, 2));
    harness.step();
    // Once on the row, the finger's row no longer matters.
    harness.touchMove(0, cell(6, 6));
    harness.step();
    // The finger is at column 6 and row 6, but the run is projected onto the starting row. It
    // spans columns 2 to 6 of row 2, which makes five cells.
    engine::Rect frame = game->getGeometry().selectionFrame({2, 2}, {6, 2});
    EXPECT_TRUE(game->getCursorFrame()->isVisible());
    EXPECT_EQ(frame.origin, game->getCursorFrame()->getPosition());
    EXPECT_FLOAT_EQ(frame.size.width, game->getCursorFrame()->getContentSize().width);
    EXPECT_FLOAT_EQ(frame.size.height, game->getCursorFrame()->getContentSize().height);
    harness.touchUp(0, cell(6, 6));
    harness.step();
    EXPECT_EQ("..#####........", row(2));
    // The rows the finger passed through must stay empty, including row 3 from the early diagonal
    // step.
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
    // Column -2 lies outside the grid, so its bar disappears, while row 8 is still valid and keeps
    // its own.
    EXPECT_FALSE(game->getColumnBar()->isVisible());
    EXPECT_TRUE(game->getRowBar()->isVisible());
    harness.touchMove(0, cell(12, 17));
    harness.step();
    // Below the board both bars are hidden, even though column 12 is a column of the grid.
    EXPECT_FALSE(game->getColumnBar()->isVisible());
    EXPECT_FALSE(game->getRowBar()->isVisible());
    EXPECT_TRUE(game->getCursorFrame()->isVisible());
    harness.touchUp(0, cell(12, 17));
    harness.step();
    // The release point has no cell, so the run ends at the last one reached on the board. Columns
    // 10 to 12 are painted as a single move.
    EXPECT_EQ("..........###..", row(8));
    EXPECT_FALSE(game->getCursorFrame()->isVisible());
    EXPECT_EQ(2u, game->getHistory().size());
}

TEST_F(GameSceneTest, ADragFromTheClueIntoTheGridStartsAtTheFirstCellItReaches) {
    ASSERT_NE(nullptr, openOwl());
    // The touch goes down at column -1, on the clue of row 4. The run starts at column 0, so three
    // cells are painted and not four.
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
    // Up to here the drag looks like one that would paint four cells. The cancel must drop the
    // selection together with its frame and bars.
    harness.touchCancel(0);
    harness.step();
    EXPECT_TRUE(game->getBoard().isEmpty());
    EXPECT_EQ(1u, game->getHistory().size());
    EXPECT_FALSE(game->getCursorFrame()->isVisible());
    EXPECT_FALSE(game->getRowBar()->isVisible());
    // The next touch is followed again.
    tap(1, 1);
    // A listener that still held on to the cancelled touch would ignore this tap and leave the
    // cell at 0.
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
    // The finger goes up after the pause, so this release must not paint the run that was selected
    // before it.
    harness.touchUp(0, cell(4, 1));
    harness.step();
    EXPECT_TRUE(game->getBoard().isEmpty());
    EXPECT_EQ(1u, game->getHistory().size());
    EXPECT_FALSE(game->getCursorFrame()->isVisible());
    // Listeners stay paused until they are resumed, so without this line the tap below would not
    // reach the board.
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
    // The second finger lifts first. Its release must neither end the first finger's drag nor
    // paint a cell where it was.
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
    tap(5, 5);
    game->undoButtonLambda(nullptr);
    // Three taps bring the history to four snapshots at index 3. The undo steps to index 2 and
    // leaves one redo step, which the touches below must not disturb.
    ASSERT_EQ(2, game->getHistory().index());
    ASSERT_EQ(4u, game->getHistory().size());
    // A tap on a row clue highlights its row and paints nothing.
    harness.touchDown(0, cell(-1, 6));
    harness.step();
    EXPECT_TRUE(game->getRowBar()->isVisible());
    EXPECT_EQ(game->getGeometry().rowBarPosition(6), game->getRowBar()->getPosition());
    harness.touchUp(0, cell(-1, 6));
    harness.step();
    EXPECT_FALSE(game->getRowBar()->isVisible());
    EXPECT_EQ(2, game->getHistory().index());
    EXPECT_EQ(4u, game->getHistory().size());
    // A question-mark drag over filled cells only: no empty cell to fill, no mark to erase.
    selectTool(CursorType::MARK);
    drag({{0, 0}, {1, 0}});
    EXPECT_EQ("##.............", row(0));
    EXPECT_EQ(2, game->getHistory().index());
    // Recording an unchanged board as a new move would cut off the newer snapshot, so the redo
    // step shows that nothing was recorded.
    ASSERT_TRUE(game->getHistory().canRedo()) << "the redo step survives";
    game->redoButtonLambda(nullptr);
    EXPECT_EQ(1, game->getBoard().cell(5, 5));
}

TEST_F(GameSceneTest, UndoAndRedoRestoreTheSnapshotsExactlyWhateverTheOverwriteSetting) {
    for (bool overwrite : {false, true}) {
        // Every move is saved: the second round starts from an empty board again.
        UserData::getInstance()->removeSavedBoard("animals", "15_owl");
        ASSERT_NE(nullptr, openOwl());
        // The setting changes how touches paint. Running everything under both values shows that
        // undo and redo copy snapshots back and do not replay the painting rules.
        game->setOverwriteWithoutToggle(overwrite);
        tap(0, 0);  // filled
        selectTool(CursorType::X);
        tap(1, 0);  // crossed
        selectTool(CursorType::MARK);
        tap(2, 0);  // marked
        const std::string three = row(0);
        // Overwriting is switched on for this drag in both rounds, so that the board before the
        // undo is the same whatever value is being tried.
        game->setOverwriteWithoutToggle(true);
        selectTool(CursorType::FILL);
        // No empty cell: the fill empties, the others become filled.
        drag({{0, 0}, {1, 0}, {2, 0}});
        EXPECT_EQ(".##............", row(0));
        // The value under test is put back before the first undo, since the undo steps are what it
        // might affect.
        game->setOverwriteWithoutToggle(overwrite);
        game->undoButtonLambda(nullptr);
        EXPECT_EQ(three, row(0)) << "overwrite " << overwrite;
        EXPECT_EQ("#x?............", row(0));
        // The first undo has already gone from index 4 to 3, so three more reach the opening
        // snapshot at index 0.
        game->undoButtonLambda(nullptr);
        game->undoButtonLambda(nullptr);
        game->undoButtonLambda(nullptr);
        EXPECT_TRUE(game->getBoard().isEmpty());
        game->undoButtonLambda(nullptr);  // at the start: nothing
        EXPECT_EQ(0, game->getHistory().index());
        for (int i = 0; i < 4; ++i) game->redoButtonLambda(nullptr);
        EXPECT_EQ(".##............", row(0));
        // The cell sprites must follow the restored values: cell 0 is empty again and has none,
        // and cells 1 and 2 are filled and have one.
        EXPECT_EQ(nullptr, game->getCellSprite(0, 0));
        for (int c = 1; c < 3; ++c) EXPECT_NE(nullptr, game->getCellSprite(c, 0));
        game->redoButtonLambda(nullptr);  // at the newest: nothing
        EXPECT_EQ(4, game->getHistory().index());
    }
}

TEST_F(GameSceneTest, AConfirmedResetEmptiesTheBoardAndIsWrittenAtOnce) {
    // A clock that only the test moves: the reset must bring the play time back to 0.
    static int64_t now = 1000000;
    GameScene::setPlayClockSource([] { return now; });
    ASSERT_NE(nullptr, openOwl());
    // The clock moves between the opening and the reset, so a play time of 0 after the reset
    // cannot come from a clock that stood still.
    now += 4000000;
    EXPECT_FALSE(game->needsSave());
    drag({{0, 2}, {5, 2}});
    EXPECT_FALSE(game->needsSave()) << "the move was written";
    // The filled board is read back before the reset. Without this check, the empty board found at
    // the end could also mean that no move had been stored.
    Board stored(15);
    ASSERT_TRUE(UserData::getInstance()->loadSavedBoard("animals", "15_owl", stored));
    EXPECT_FALSE(stored.isEmpty());
    game->reset();
    EXPECT_TRUE(game->getBoard().isEmpty());
    // A reset starts a new history and is not added as a move, so it cannot be undone.
    EXPECT_EQ(1u, game->getHistory().size());
    EXPECT_EQ(0, game->getHistory().index());
    EXPECT_EQ(0, game->getPlayClock().playTime());
    for (int c = 0; c < 6; ++c) EXPECT_EQ(nullptr, game->getCellSprite(c, 2));
    // The emptied board has replaced the stored one although the history index is 0.
    EXPECT_FALSE(game->needsSave());
    ASSERT_TRUE(UserData::getInstance()->loadSavedBoard("animals", "15_owl", stored));
    EXPECT_TRUE(stored.isEmpty());
    // The source is set on the class and not on this scene, so it is taken out again before other
    // tests open their own.
    GameScene::setPlayClockSource(nullptr);
}

TEST_F(GameSceneTest, PaintingACellRemovesItsHintBadgeEvenWhenTheValueStays) {
    ASSERT_NE(nullptr, openOwl());
    tap(3, 3);
    engine::Node* badge = engine::Node::create();
    game->getGridLayer()->addChild(badge, 40);
    game->setHintMark(3, 3, badge);
    // The cell is already filled and the direct call leaves it so, where a tap with the same tool
    // would empty it. The result is false because the value did not change, yet the badge must
    // still go.
    EXPECT_FALSE(game->fillRect(3, 3, CursorType::FILL, false));
    EXPECT_EQ(1, game->getBoard().cell(3, 3));
    EXPECT_EQ(nullptr, game->getHintMark(3, 3));
    // Forgetting the badge in the board's records is not enough: it must also leave the grid
    // layer, or it would stay on screen.
    EXPECT_EQ(nullptr, badge->getParent());
}

TEST_F(GameSceneTest, TheCluesFollowThePaintingAndAMatchingBoardIsSolved) {
    ASSERT_NE(nullptr, openOwl());
    EXPECT_FALSE(game->isRowDone(0));
    // Row 0 is ".##.........##.": [2, 2].
    drag({{1, 0}, {2, 0}});
    // One run of two matches just half of the clue [2, 2], so the row is still open.
    EXPECT_FALSE(game->isRowDone(0));
    drag({{12, 0}, {13, 0}});
    EXPECT_TRUE(game->isRowDone(0));
    // Marks count as filled: mark every other filled cell of the solution, then one last tap.
    selectTool(CursorType::MARK);
    for (int r = 0; r < 15; ++r)
        for (int c = 0; c < 15; ++c)
            if (kOwl[r][c] == '#' && game->getBoard().cell(c, r) == 0 && !(r == 14 && c == 12))
                game->fillRect(c, r, CursorType::MARK, true);
    // One filled cell of the solution, column 12 of row 14, was left out on purpose, so the board
    // is one step short.
    EXPECT_FALSE(game->isSolved());
    // The question-mark tool is still selected, so the last cell is marked and not filled, and the
    // puzzle is solved all the same.
    tap(12, 14);
    EXPECT_TRUE(game->isSolved());
    harness.step();
    EXPECT_FALSE(game->needsSave()) << "a solved board is not saved";
}

TEST_F(GameSceneTest, SharedPuzzlesComeFromTheirCodeAndBadPuzzlesAreRefused) {
    Board cells = Board::fromRows({"##........", "#.........", "..........", "..........", "..........",
                                   "..........", "..........", "..........", "..........", ".........#"});
    const std::string code = PuzzleCode::encode(cells);
    game = open(PuzzleFacts::kUserPuzzlesPackage, code, nullptr);
    ASSERT_NE(nullptr, game);
    EXPECT_EQ(10, game->getSize());
    EXPECT_EQ((LineClues::Clue{2}), game->getSolution().rowClue(0));
    // No picture was passed in, so this one was built from the code.
    ASSERT_NE(nullptr, game->getImage());
    EXPECT_EQ(10, game->getImage()->getWidth());
    // Pixels have four bytes with alpha last. Byte 3 belongs to the first cell, which is filled,
    // and byte 2 * 4 + 3 = 11 to the third cell of the same row, which is empty.
    EXPECT_EQ(255, game->getImage()->getData()[3]);  // filled: opaque
    EXPECT_EQ(0, game->getImage()->getData()[2 * 4 + 3]);

    testing_support::CapturedLog log;
    // A code whose alphabet or length is wrong, or a side of 12.
    std::string badAlphabet = code;
    badAlphabet[5] = '+';
    Board twelve(12);
    // One filled cell keeps the board from being empty, so the side of 12 is what sets it apart.
    twelve.setCell(0, 0, 1);
    EXPECT_EQ(nullptr, GameScene::createScene(PuzzleFacts::kUserPuzzlesPackage, badAlphabet, "", nullptr));
    // Dropping the first character leaves valid letters but makes the code one too short.
    EXPECT_EQ(nullptr, GameScene::createScene(PuzzleFacts::kUserPuzzlesPackage, code.substr(1), "", nullptr));
    EXPECT_EQ(nullptr, GameScene::createScene(PuzzleFacts::kUserPuzzlesPackage, PuzzleCode::encode(twelve),
                                              "", nullptr));
    // The code path is the package's, not the missing picture's: a package puzzle named like a
    // code without its picture is refused, and a shared puzzle ignores a picture it is handed.
    EXPECT_EQ(nullptr, GameScene::createScene("animals", code, "", nullptr));

    engine::Image* owl = testing_support::loadShippedPuzzle("animals", "15_owl");
    engine::Scene* shared = GameScene::createScene(PuzzleFacts::kUserPuzzlesPackage, code, "", owl);
    ASSERT_NE(nullptr, shared);
    // The shared scene is not run, so the search is given its root. The owl's picture has a side
    // of 15, and a size of 10 shows that the code was used.
    EXPECT_EQ(10, harness.findByType<GameScene>(shared)->getSize());

    // Pictures: not square, a side no board has, one too big for the board.
    auto picture = [](int w, int h) {
        // Every byte is 255, so all pixels are opaque and count as filled. The pictures differ in
        // their dimensions alone.
        std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4, 255);
        auto* img = new engine::Image();
        img->initWithRawData(px.data(), px.size(), w, h, 8);
        // The image is handed to the autorelease pool, so the tests do not release it themselves.
        img->autorelease();
        return img;
    };
    EXPECT_EQ(nullptr, GameScene::createScene("animals", "a", "", picture(15, 10)));
    EXPECT_EQ(nullptr, GameScene::createScene("animals", "a", "", picture(12, 12)));
    EXPECT_EQ(nullptr, GameScene::createScene("animals", "a", "", picture(35, 35)));
    // The same package, name and fill with a side of 20 is accepted, so the refusals above are due
    // to the sides.
    EXPECT_NE(nullptr, GameScene::createScene("animals", "a", "", picture(20, 20)));
}

}  // namespace

namespace {

engine::Color3B letterColor(engine::Label* label, int index) {
    engine::Sprite* letter = label ? label->getLetter(index) : nullptr;
    // A missing label or letter gives a colour that no test here expects, so the comparison fails
    // with its message and nothing reads through a null pointer.
    return letter ? letter->getColor() : engine::Color3B(0, 0, 1);
}

// The channels are compared one by one, so a failure tells which channel differs and, through the
// text, which clue it belongs to.
void expectColor(const engine::Color3B& want, const engine::Color3B& got, const std::string& what) {
    EXPECT_EQ(want.r, got.r) << what;
    EXPECT_EQ(want.g, got.g) << what;
    EXPECT_EQ(want.b, got.b) << what;
}

TEST_F(GameSceneTest, ClueLettersTakeTheOpenAndDoneColoursNumberByNumber) {
    ASSERT_NE(nullptr, openOwl());
    engine::Label* row0 = game->getRowHintLabel(0);
    ASSERT_NE(nullptr, row0);
    EXPECT_EQ("2 2", row0->getString());
    // Each range gives the first letter of a number and the one after its last. In "2 2" the
    // numbers are letters 0 and 2, with the space at index 1 between them.
    ASSERT_EQ((LineClues::Ranges{{0, 1}, {2, 3}}), game->getRowHintRanges(0));
    const engine::Color3B open(1, 175, 152), done(71, 71, 71);
    expectColor(open, letterColor(row0, 0), "first 2 at the start");
    expectColor(open, letterColor(row0, 2), "second 2 at the start");

    // ".##.........##.": a cross before and the empty cell after confirm the first 2 only.
    selectTool(CursorType::X);
    tap(0, 0);
    selectTool(CursorType::FILL);
    // After this the row reads "x##" followed by empty cells. The cross closes the run on the left
    // and the empty cell at column 3 on the right, so the first number is settled while the row as
    // a whole is not.
    drag({{1, 0}, {2, 0}});
    expectColor(done, letterColor(row0, 0), "first 2 confirmed from the left");
    expectColor(open, letterColor(row0, 2), "second 2 still open");
    EXPECT_FALSE(game->isRowDone(0));
    // With "ends_with_x" the empty cell no longer closes the run.
    game->setEndsWithX(true);
    // The colour changes back with no touch in between, so changing the setting must recolour the
    // clues by itself.
    expectColor(open, letterColor(row0, 0), "ends_with_x on");
    game->setEndsWithX(false);
    drag({{12, 0}, {13, 0}});
    EXPECT_TRUE(game->isRowDone(0));
    expectColor(done, letterColor(row0, 0), "row done");
    expectColor(done, letterColor(row0, 2), "row done");

    // Column 1 is [4, 5]: its one painted cell confirms nothing.
    engine::Label* col1 = game->getColumnHintLabel(1);
    ASSERT_NE(nullptr, col1);
    EXPECT_EQ("4\n5", col1->getString());
    expectColor(open, letterColor(col1, 0), "column 1");
    // The line break counts as a letter, so the 5 of "4\n5" has index 2.
    expectColor(open, letterColor(col1, 2), "column 1");
}

TEST_F(GameSceneTest, TwoDigitCluesAlternateColoursLineByLineAndEmptyLinesStartDone) {
    // Two full rows above thirteen empty ones give two clues of 15 on neighbouring lines, a 0 for
    // each other row and a single 2 for each column.
    Board cells = Board::fromRows({"###############", "###############", "...............", "...............",
                                   "...............", "...............", "...............", "...............",
                                   "...............", "...............", "...............", "...............",
                                   "...............", "...............", "..............."});
    game = open(PuzzleFacts::kUserPuzzlesPackage, PuzzleCode::encode(cells), nullptr);
    ASSERT_NE(nullptr, game);
    EXPECT_EQ("15", game->getRowHintLabel(0)->getString());
    expectColor({254, 118, 75}, letterColor(game->getRowHintLabel(0), 0), "15 in row 0");
    // Both digits belong to one number and must share its colour. Row 0 takes the colour of even
    // lines and row 1 that of odd lines.
    expectColor({254, 118, 75}, letterColor(game->getRowHintLabel(0), 1), "15 in row 0");
    expectColor({252, 173, 85}, letterColor(game->getRowHintLabel(1), 1), "15 in row 1");
    EXPECT_EQ("0", game->getRowHintLabel(2)->getString());
    EXPECT_TRUE(game->isRowDone(2));
    expectColor({71, 71, 71}, letterColor(game->getRowHintLabel(2), 0), "0 starts done");
    // The alternating colours are for numbers of two digits, so the 2 has the ordinary open colour
    // although column 3 is an odd line.
    expectColor({1, 175, 152}, letterColor(game->getColumnHintLabel(3), 0), "2 in a column");

    drag({{0, 0}, {14, 0}});
    expectColor({101, 71, 71}, letterColor(game->getRowHintLabel(0), 0), "15 done, even line");
    // A filled cell in an empty row opens its 0.
    tap(4, 2);
    expectColor({1, 175, 152}, letterColor(game->getRowHintLabel(2), 0), "0 opened");
    // The stray cell is emptied again, because the board could not match the solution at the end
    // with it filled.
    tap(4, 2);
    drag({{0, 1}, {14, 1}});
    expectColor({100, 100, 71}, letterColor(game->getRowHintLabel(1), 0), "15 done, odd line");
    EXPECT_TRUE(game->isSolved());
}

TEST_F(GameSceneTest, CluePlatesMeetTheGridEdges) {
    ASSERT_NE(nullptr, openOwl());
    const auto& m = game->getGeometry().metrics();
    const float L = game->getGeometry().boardLength();
    for (int r : {0, 7, 14}) {
        engine::Label* label = game->getRowHintLabel(r);
        engine::Node* container = label->getParent();
        EXPECT_EQ(game->getBoardNode(), container->getParent());
        EXPECT_FLOAT_EQ(-120, label->getPosition().x);
        EXPECT_FLOAT_EQ(m.clueStrip / 2 - 1, label->getPosition().y);
        // Rows run downwards from the grid's top edge at 584: row 0 is centred at 565, row 7 at
        // 292 and row 14 at 19.
        EXPECT_FLOAT_EQ(L - m.cell / 2 - r * game->getGeometry().pitch(), container->getPosition().y);
        // The plate's right edge touches the grid; its left edge lies left of the first number.
        for (engine::Node* child : container->getChildren()) {
            if (child == label) continue;
            EXPECT_FLOAT_EQ(m.leftMargin, child->getBoundingBox().getMaxX()) << r;
            // A letter's position is relative to its label, so the label's x of -120 is added
            // before the comparison with the plate. Half the letter's width then leads from its
            // centre to its left edge.
            EXPECT_LT(child->getBoundingBox().getMinX(), label->getLetter(0)->getPosition().x - 120 -
                                                             label->getLetter(0)->getContentSize().width / 2)
                << r;
        }
    }
    for (int c : {0, 14}) {
        engine::Node* plate = game->getColumnHintLabel(c)->getParent();
        // The bottom of a column's plate must lie exactly on the top edge of the grid, which is at
        // the board length.
        EXPECT_FLOAT_EQ(L, plate->getBoundingBox().getMinY()) << c;
        EXPECT_FLOAT_EQ(m.leftMargin + m.cell / 2 + c * game->getGeometry().pitch(), plate->getPosition().x);
    }
    EXPECT_FALSE(game->hasColumnHintsOverflow());
}

TEST_F(GameSceneTest, TheToolPanelIsARadioSetThatCannotBeSwitchedOff) {
    ASSERT_NE(nullptr, openOwl());
    ASSERT_NE(nullptr, toggle(CursorType::FILL));
    // Index 1 is the lit state of a toggle and 0 the unlit one, so exactly one of the three should
    // be at 1.
    EXPECT_EQ(1u, toggle(CursorType::FILL)->getSelectedIndex());
    EXPECT_EQ(0u, toggle(CursorType::X)->getSelectedIndex());
    selectTool(CursorType::MARK);
    EXPECT_EQ(CursorType::MARK, game->getCursorType());
    EXPECT_EQ(1u, toggle(CursorType::MARK)->getSelectedIndex());
    EXPECT_EQ(0u, toggle(CursorType::FILL)->getSelectedIndex());
    // Tapping the tool that is on leaves it on.
    testing_support::CapturedLog log;
    selectTool(CursorType::MARK);
    EXPECT_EQ(CursorType::MARK, game->getCursorType());
    EXPECT_EQ(1u, toggle(CursorType::MARK)->getSelectedIndex());
    // The log line proves that the tap reached the toggle. Without it, an unchanged tool could
    // also mean that the tap had missed.
    EXPECT_TRUE(log.contains("mode: 2 off"));
    // The panel's tool paints; its undo and redo buttons step the history.
    tap(5, 5);
    EXPECT_EQ(2, game->getBoard().cell(5, 5));
    auto buttons = harness.findAllByType<engine::MenuItemSprite>(game->getControlPanel());
    engine::MenuItemSprite* undo = nullptr;
    engine::MenuItemSprite* redo = nullptr;
    for (engine::MenuItemSprite* b : buttons) {
        // The two buttons are told apart by their place in the panel, so moving either of them in
        // the layout means changing these points.
        if (b->getPosition() == Vec2(-268, 140)) undo = b;
        if (b->getPosition() == Vec2(-164, 140)) redo = b;
    }
    ASSERT_NE(nullptr, undo);
    ASSERT_NE(nullptr, redo);
    harness.tap(worldPosition(undo));
    EXPECT_EQ(0, game->getBoard().cell(5, 5));
    // The message holds the state before the step: one tap had left two snapshots with the index
    // at 1.
    EXPECT_TRUE(log.contains("undo _historyIndex: 1 _boardHistory.size(): 2"));
    harness.tap(worldPosition(redo));
    EXPECT_EQ(2, game->getBoard().cell(5, 5));
}

}  // namespace

namespace {

// A picture of a side with every other cell filled.
engine::Image* checkerPicture(int side) {
    std::vector<unsigned char> px(static_cast<size_t>(side) * side * 4, 0);
    // Alpha alone decides whether a cell is filled. With an even side such as 10 the odd columns
    // are filled in every row; with an odd side such as 15 the pattern shifts by one from row to
    // row.
    for (int i = 0; i < side * side; ++i) px[i * 4 + 3] = (i % 2) ? 255 : 0;
    auto* img = new engine::Image();
    img->initWithRawData(px.data(), px.size(), side, side, 8);
    img->autorelease();
    return img;
}

TEST_F(GameSceneTest, TheCursorCallbackPlacesTheBarsAndTheFrame) {
    ASSERT_NE(nullptr, openOwl());
    const auto& move = game->getMoveCursor();
    ASSERT_TRUE(move);
    // With the third argument true the frame moves along with the bars. The call below with false
    // shows that the frame then stays as it was.
    move(3, 4, true);
    EXPECT_TRUE(game->getColumnBar()->isVisible());
    EXPECT_EQ(game->getGeometry().columnBarPosition(3), game->getColumnBar()->getPosition());
    EXPECT_EQ(game->getGeometry().rowBarPosition(4), game->getRowBar()->getPosition());
    EXPECT_TRUE(game->getCursorFrame()->isVisible());
    EXPECT_EQ(game->getGeometry().cursorFrame(3, 4).origin, game->getCursorFrame()->getPosition());
    move(-1, -1, false);  // the bars only
    EXPECT_FALSE(game->getColumnBar()->isVisible());
    EXPECT_FALSE(game->getRowBar()->isVisible());
    EXPECT_TRUE(game->getCursorFrame()->isVisible());
    // A cell outside the grid combined with true hides the frame as well, which is the state after
    // a touch has ended.
    move(-1, -1, true);
    EXPECT_FALSE(game->getCursorFrame()->isVisible());
}

TEST_F(GameSceneTest, TheRedPuzzleDrawsFilledAndMarkedCellsRedButNotCrosses) {
    game = open("more", PuzzleFacts::kRedPuzzle, checkerPicture(30));
    ASSERT_NE(nullptr, game);
    // The cells are painted directly, without touches, so the selected tool plays no part.
    game->fillRect(0, 0, CursorType::FILL, true);
    game->fillRect(1, 0, CursorType::MARK, true);
    game->fillRect(2, 0, CursorType::X, true);
    engine::GLProgram* invert = MyResources::getInstance()->getInvertShader();
    for (int c : {0, 1}) {
        engine::Sprite* s = game->getCellSprite(c, 0);
        ASSERT_NE(nullptr, s);
        expectColor({204, 0, 0}, s->getColor(), "red cell");
        EXPECT_EQ(invert, s->getGLProgram());
    }
    // White is the tint that leaves a sprite's own colours unchanged, so the cross is drawn as
    // usual.
    expectColor({255, 255, 255}, game->getCellSprite(2, 0)->getColor(), "cross");
    EXPECT_NE(invert, game->getCellSprite(2, 0)->getGLProgram());
}

}  // namespace

// The board on other screens: its line width, its nudge and the tall column bar of side 30.
class GameSceneScreens : public ::testing::Test {
protected:
    void SetUp() override { MyResources::getInstance(); }
    // The harness is passed in because each test builds one for its own screen. Null means either
    // that the puzzle was refused or that its scene could not be run.
    GameScene* open(engine::test::Harness& harness, int side) {
        engine::Scene* scene = GameScene::createScene("animals", "x", "", checkerPicture(side));
        if (!scene || !harness.runScene(scene)) return nullptr;
        return harness.findByType<GameScene>();
    }
    testing_support::TempDir dir;
};

TEST_F(GameSceneScreens, SideTenOnAOneAndAHalfScreenHasTwoPixelLines) {
    // 1080 x 1920 pixels show 720 x 1280 design points, so one point is 1.5 pixels.
    engine::test::Harness harness(engine::Size(1080, 1920), engine::Size(720, 1280));
    GameScene* ten = open(harness, 10);
    ASSERT_NE(nullptr, ten);
    // A line of two whole pixels is 2 / 1.5 = 1.33 points wide, and with cells of 60 points the
    // pitch is 61.33. Side 15 has lines of one pixel, which is 0.67 points.
    EXPECT_FLOAT_EQ(2.f / 1.5f, ten->getGeometry().lineWidth());
    EXPECT_FLOAT_EQ(60 + 2.f / 1.5f, ten->getGeometry().pitch());
    GameScene* fifteen = open(harness, 15);
    ASSERT_NE(nullptr, fifteen);
    EXPECT_FLOAT_EQ(1.f / 1.5f, fifteen->getGeometry().lineWidth());
}

TEST_F(GameSceneScreens, ASideTwentyBoardIsNudgedRightOnA960By1280Screen) {
    engine::test::Harness harness(engine::Size(960, 1280), engine::Size(720, 1280));
    GameScene* game = open(harness, 20);
    ASSERT_NE(nullptr, game);
    const float visibleWidth = engine::Director::getInstance()->getVisibleSize().width;
    // The 720-point layout is centred in the visible width. If that is 960, each side has 120
    // points and the root stands at 120.1, while the board of side 15 below stays at 120.
    EXPECT_FLOAT_EQ((visibleWidth - 720) / 2 + 0.1f, game->getBoardNode()->getPosition().x);
    EXPECT_FLOAT_EQ(1280 - 103, game->getBoardNode()->getPosition().y);
    GameScene* fifteen = open(harness, 15);
    ASSERT_NE(nullptr, fifteen);
    EXPECT_FLOAT_EQ((visibleWidth - 720) / 2, fifteen->getBoardNode()->getPosition().x);
}

TEST_F(GameSceneScreens, SideThirtyGetsTheTallColumnBar) {
    engine::test::Harness harness;
    GameScene* game = open(harness, 30);
    ASSERT_NE(nullptr, game);
    const auto& g = game->getGeometry();
    // The bar covers the column clues and the grid, and is a further 103 points tall, the same
    // distance that separates the root from the top of the screen.
    EXPECT_FLOAT_EQ(g.metrics().topMargin + g.boardLength() + 103,
                    game->getColumnBar()->getContentSize().height);
    EXPECT_FLOAT_EQ(g.metrics().cell, game->getColumnBar()->getContentSize().width);
    int cells = 0;
    for (engine::Node* n : game->getGridLayer()->getChildren())
        if (dynamic_cast<engine::Sprite*>(n) && n->getLocalZOrder() == 0) ++cells;
    // A side of 30 gives 30 * 30 background cells, found in the same way as on the board of side
    // 15.
    EXPECT_EQ(900, cells);
}
