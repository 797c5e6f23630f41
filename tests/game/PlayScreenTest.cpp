// The play screen's lifecycle headless: restoring and saving the board and the play time through
// the real player-data files, the play clock on a virtual clock, the clear bookkeeping, the way
// back, and the game pad and keyboard.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Classes/AppDelegate.h"
#include "Classes/GameScene.h"
#include "Classes/MyResources.h"
#include "Classes/PackageScene.h"
#include "Classes/Popup.h"
#include "Classes/ResultPopup.h"
#include "Classes/TitleScene.h"
#include "Classes/UserData.h"
#include "Classes/UserPuzzlesScene.h"
#include "Classes/logic/PuzzleCode.h"
#include "Classes/logic/PuzzleFacts.h"
#include "engine/EventListener.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/base/FileUtils.h"
#include "engine/base/UserDefault.h"
#include "engine/base/Value.h"
#include "tests/game/PlayScreenSteps.h"
#include "tests/game/ShippedPuzzle.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeJava.h"
#include "tests/support/Harness.h"
#include "tests/support/SaveFailedPopups.h"
#include "tests/support/TempDir.h"

using engine::EventKeyboard;
using engine::Value;
using engine::ValueMap;
using ArrowDir = GameScene::ArrowDir;
using CursorType = GameScene::CursorType;
using KeyEvent = GameScene::KeyEvent;
using Key = EventKeyboard::KeyCode;

namespace {

// The play clock's source: microseconds that only the test moves.
int64_t g_now = 1000000;

// Opens the play screen on a virtual clock with its files in a temporary directory. Tests store
// settings, progress and boards first, because the screen reads them as it opens, and then act
// through moves, keys or touches and compare the stored data.
class PlayScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock variable is global and keeps its value from test to test, so each one starts
        // from the same instant.
        g_now = 1000000;
        GameScene::setPlayClockSource([] { return g_now; });
        MyResources::getInstance();
    }
    // Takes the virtual source away again, so that play screens opened by later tests do not read
    // a clock that stands still.
    void TearDown() override { GameScene::setPlayClockSource(nullptr); }

    static UserData* ud() { return UserData::getInstance(); }
    // Milliseconds to microseconds. The cast comes before the multiplication because in int the
    // product would overflow beyond 2147483 ms, about 36 minutes.
    static void advanceMs(int ms) { g_now += static_cast<int64_t>(ms) * 1000; }

    // Replaces the running scene and points `game` at the new screen, so a pointer taken from an
    // earlier opening must not be used afterwards.
    GameScene* openCat() {
        engine::Image* image = testing_support::loadShippedPuzzle("animals", "10_cat");
        EXPECT_NE(nullptr, image);
        engine::Scene* scene = GameScene::createScene("animals", "10_cat", "Cat", image);
        if (!scene) return nullptr;
        EXPECT_TRUE(harness.runScene(scene));
        game = harness.findByType<GameScene>();
        return game;
    }
    // Returns a copy, or an empty map when the puzzle has no entry. Reading absent keys with [] on
    // the result therefore adds nothing to the player data.
    ValueMap entry() {
        ValueMap& data = ud()->loadDataForPkg("animals");
        auto it = data.find("10_cat");
        return it == data.end() ? ValueMap() : it->second.asValueMap();
    }
    // Progress as if from an earlier run, read back from the file.
    void storeEntry(bool cleared, int best, int playTime) {
        // Starts from the whole package map, so the progress of other puzzles is kept when the map
        // is saved.
        ValueMap data = ud()->loadDataForPkg("animals");
        data["10_cat"] = ValueMap{
            {"cleared", Value(cleared)}, {"cleared_play_time", Value(best)}, {"play_time", Value(playTime)}};
        ud()->saveDataForPkg("animals", data);
    }
    // A default Board stands for "nothing stored", while a stored board without any filled cell
    // comes back as a 10-cell board. Tests compare with Board() for the first and call isEmpty()
    // for the second.
    Board stored() {
        Board b(10);
        if (!ud()->loadSavedBoard("animals", "10_cat", b)) return Board();
        return b;
    }
    // Paints the solution, one completed move.
    void solveByMove() { testing_support::solveByMove(game); }
    // Does what the end of a stroke does: paint, take a snapshot, then check for the solution.
    // Calling fillRect alone leaves a stroke unfinished.
    void move(int column, int row, CursorType type = CursorType::FILL) {
        game->fillRect(column, row, type, true);
        game->saveBoardInHistory();
        game->showResultIfSolved();
    }
    // Cursor steps over some frames (the 10-cell board wraps, so each frame is looked at).
    int stepsOver(int frames) {
        // Comparing only the first and last position would miss whole laps: ten steps to the right
        // end on the same cell.
        int steps = 0;
        for (int i = 0; i < frames; ++i) {
            const BoardGeometry::Cell before = game->getCursor();
            harness.step();
            if (game->getCursor() != before) ++steps;
        }
        return steps;
    }
    // Call it before openCat(), as the screen chooses pad or touch when it is built; a running
    // screen needs makeButtonsOrGamePad() to follow the setting.
    void usePad(int padDelaySetting = 0) {
        ud()->setPadMode(true);
        ud()->setPadDelay(static_cast<UserData::PadDelay>(padDelaySetting));
    }

    testing_support::TempDir dir;
    engine::test::Harness harness;
    GameScene* game = nullptr;
};

// ---- restoring ----

TEST_F(PlayScreenTest, FirstOpeningWritesItsProgressEntryAndShowsNoTitle) {
    ASSERT_NE(nullptr, openCat());
    ValueMap e = entry();
    ASSERT_EQ(3u, e.size());
    EXPECT_FALSE(e["cleared"].asBool());
    EXPECT_EQ(0, e["cleared_play_time"].asInt());
    EXPECT_EQ(0, e["play_time"].asInt());
    // The entry is on disk at once, not only in memory.
    EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(dir.file("animals.plist")));
    // A puzzle not cleared yet hides its name, although the screen was given "Cat".
    EXPECT_EQ("???", game->getTitleLabel()->getString());
    EXPECT_EQ("animals", ud()->_currentPkg);
    EXPECT_EQ("10_cat", ud()->_currentImg);
}

TEST_F(PlayScreenTest, ASavedBoardAndPlayTimeAreRestored) {
    // In these rows '#' is a filled cell (1), '?' a mark (2), 'x' a cross (3) and '.' an empty one
    // (0).
    Board saved = Board::fromRows({"#x?.......", "..........", "..........", "..........", "..........",
                                   "..........", "..........", "..........", "..........", ".........#"});
    ud()->saveBoard("animals", "10_cat", saved);
    storeEntry(true, 50000, 12345);
    ASSERT_NE(nullptr, openCat());
    EXPECT_EQ(saved, game->getBoard());
    EXPECT_NE(nullptr, game->getCellSprite(0, 0));
    EXPECT_EQ(12345, game->getPlayTime());
    // The restored board is itself the first snapshot, so there is nothing to undo and nothing
    // left to save.
    EXPECT_EQ(1u, game->getHistory().size());
    EXPECT_FALSE(game->needsSave());
    EXPECT_EQ("Cat", game->getTitleLabel()->getString());  // cleared once
}

TEST_F(PlayScreenTest, ASavedBoardThatIsAlreadySolvedIsIgnored) {
    testing_support::CapturedLog log;
    // The first opening serves only to read the solution from the screen.
    ASSERT_NE(nullptr, openCat());
    Board solved(10);
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c)
            // Marks count as filled and crosses as empty.
            solved.setCell(c, r, game->getSolution().cell(c, r) == 1 ? (c % 2 ? 1 : 2) : (r % 2 ? 3 : 0));
    // Leaves that screen before the board and entry are written, so its own saving on the way out
    // cannot replace them.
    harness.runScene(engine::Scene::create());
    ud()->saveBoard("animals", "10_cat", solved);
    storeEntry(false, 0, 9000);
    ASSERT_NE(nullptr, openCat());
    EXPECT_TRUE(game->getBoard().isEmpty());
    // The 9000 ms belong to the ignored board, so the clock restarts with the empty one.
    EXPECT_EQ(0, game->getPlayTime());
    bool asserted = false;
    // A position of 0 means that the line begins with the message.
    for (const std::string& l : log.lines()) asserted |= l.find("Assert failed: !solved") == 0;
    EXPECT_TRUE(asserted);
}

TEST_F(PlayScreenTest, AnEmptySavedBoardRestartsTheClockAtZeroAndNoBoardKeepsTheStoredTime) {
    // An empty board that was saved differs from no saved board: the first makes the clock start
    // at 0 despite the stored 7000 ms, the second keeps them.
    ud()->saveBoard("animals", "10_cat", Board(10));
    storeEntry(false, 0, 7000);
    ASSERT_NE(nullptr, openCat());
    EXPECT_EQ(0, game->getPlayTime());

    harness.runScene(engine::Scene::create());
    ud()->removeSavedBoard("animals", "10_cat");
    // Stored again, because the screen opened before may have written its own play time over it.
    storeEntry(false, 0, 7000);
    ASSERT_NE(nullptr, openCat());
    EXPECT_EQ(7000, game->getPlayTime());
}

// ---- saving ----

TEST_F(PlayScreenTest, AMoveSavesBoardPlayTimeAndLastPlayed) {
    ASSERT_NE(nullptr, openCat());
    advanceMs(2500);
    move(3, 4);
    EXPECT_EQ(1, stored().cell(3, 4));
    // The board and the time are written together by the move; 2500 ms passed before it.
    EXPECT_EQ(2500, entry()["play_time"].asInt());
    EXPECT_EQ("animals", ud()->_lastPkg);
    EXPECT_EQ("10_cat", ud()->_lastImg);
    EXPECT_EQ("Cat", ud()->_lastImgName);
    // Read back from the store, as the next run will.
    EXPECT_EQ("10_cat", engine::UserDefault::getInstance()->getStringForKey("last_img", ""));
}

// Time spent thinking after the last move (or without one) is written on the way out; the board
// only when it changed.
TEST_F(PlayScreenTest, LeavingWithoutAMoveWritesThePlayTimeOnly) {
    const struct {
        const char* way;
        std::function<void()> leave;
    } ways[] = {
        {"back button", [this] { game->menuBackCallback(nullptr); }},
        {"back key", [this] { harness.keyTap(Key::KEY_BACK); }},
        {"background or window close", [] { AppDelegate().applicationDidEnterBackground(); }},
    };
    for (const auto& w : ways) {
        // Every round starts again from 4000 ms, so each way out must arrive at 4000 + 3000 =
        // 7000.
        storeEntry(false, 0, 4000);
        ASSERT_NE(nullptr, openCat()) << w.way;
        advanceMs(3000);
        w.leave();
        // No cell was changed, so no board may be written.
        EXPECT_EQ(Board(), stored()) << w.way;
        EXPECT_EQ(7000, entry()["play_time"].asInt()) << w.way;
        // Read from the file itself, since the player data in memory would also show a time that
        // never reached the disk.
        ValueMap onDisk = engine::FileUtils::getInstance()->getValueMapFromFile(dir.file("animals.plist"));
        EXPECT_EQ(7000, onDisk["10_cat"].asValueMap()["play_time"].asInt()) << w.way;
        EXPECT_EQ("", ud()->_lastImg) << w.way;
        // Starts the director again whichever way was taken, so the transition can finish and the
        // next round can run.
        engine::Director::getInstance()->startAnimation();
        harness.stepUntilTransitionDone();
    }
}

TEST_F(PlayScreenTest, LeavingAtOnceWritesNothing) {
    storeEntry(false, 0, 4000);
    ASSERT_NE(nullptr, openCat());
    int writes = 0;
    engine::FileUtils::getInstance()->setWriteStepHook(
        [&](engine::FileUtils::WriteStep step, const std::string& path) {
            // Compares only the beginning of the path, so files whose name merely starts like the
            // target are counted as well.
            const bool progressOrBoard = path.rfind(dir.file("animals.plist"), 0) == 0 ||
                                         path.rfind(dir.file("animals.10_cat"), 0) == 0;
            if (step == engine::FileUtils::WriteStep::WRITE && progressOrBoard) ++writes;
            // Zero lets the write go on; an error number would make it fail.
            return 0;
        });
    game->menuBackCallback(nullptr);
    // The hook refers to the local counter, so it has to be removed before the test returns.
    engine::FileUtils::getInstance()->setWriteStepHook(nullptr);
    EXPECT_EQ(0, writes);
    EXPECT_EQ(4000, entry()["play_time"].asInt());
}

TEST_F(PlayScreenTest, LeavingAfterUndoToTheStartSavesTheUndoneBoard) {
    ASSERT_NE(nullptr, openCat());
    move(0, 0);
    move(1, 0);
    EXPECT_EQ(1, stored().cell(1, 0));
    // Two undos take the history from snapshot 2 back to 0, the board as it was opened.
    game->undoButtonLambda(nullptr);
    game->undoButtonLambda(nullptr);
    ASSERT_EQ(0, game->getHistory().index());
    EXPECT_EQ(1, stored().cell(0, 0)) << "undo itself writes nothing";
    EXPECT_TRUE(game->needsSave());
    advanceMs(1000);
    harness.keyTap(Key::KEY_BACK);
    // The empty board is really stored, replacing the two moves; otherwise they would come back at
    // the next opening.
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_EQ(1000, entry()["play_time"].asInt());
}

TEST_F(PlayScreenTest, TheBackgroundSavesAndStopsTheClockUntilTheForeground) {
    ASSERT_NE(nullptr, openCat());
    advanceMs(1000);
    // No snapshot follows this fill, so the background has to save a board that the history does
    // not know yet.
    game->fillRect(2, 2, CursorType::FILL, true);  // a stroke not finished yet
    AppDelegate app;
    app.applicationDidEnterBackground();
    EXPECT_EQ(1, stored().cell(2, 2));
    EXPECT_EQ(1000, entry()["play_time"].asInt());
    EXPECT_EQ(1, game->getPlayClock().pauseCount());
    // The minute away must not count: 1000 ms before it and 500 ms after it give 1500.
    advanceMs(60000);  // away
    app.applicationWillEnterForeground();
    EXPECT_EQ(0, game->getPlayClock().pauseCount());
    advanceMs(500);
    move(3, 3);
    EXPECT_EQ(1500, game->getPlayTime());
}

TEST_F(PlayScreenTest, ThePlayClockNestsItsPauses) {
    ASSERT_NE(nullptr, openCat());
    advanceMs(100);
    // Pauses are counted, so two need two resumes. The clock stands at 100 ms while 3000 ms pass,
    // also after the first resume, when the count is still 1. The second resume lets it run, and
    // 40 ms more make 140.
    game->pause(false);  // a popup
    advanceMs(1000);
    game->pause(true);  // then the background
    advanceMs(1000);
    game->resume(true);
    advanceMs(1000);
    EXPECT_EQ(100, game->getPlayTime());
    EXPECT_EQ(1, game->getPlayClock().pauseCount());
    game->resume(false);
    advanceMs(40);
    game->pause(false);
    EXPECT_EQ(140, game->getPlayTime());
}

// ---- solving ----

TEST_F(PlayScreenTest, FirstClearKeepsTheTimeAndShowsTheResult) {
    ASSERT_NE(nullptr, openCat());
    // Stores a board in progress, so that its removal by the clear can be seen.
    move(0, 0, CursorType::X);
    advanceMs(42000);
    solveByMove();
    EXPECT_FALSE(game->isCleared()) << "the bookkeeping waits a frame";
    harness.step();
    EXPECT_TRUE(game->isCleared());
    ValueMap e = entry();
    EXPECT_TRUE(e["cleared"].asBool());
    EXPECT_EQ(42000, e["cleared_play_time"].asInt());
    // Back to zero, so the next game of this puzzle starts its time anew; the 42000 ms live on as
    // the best time.
    EXPECT_EQ(0, e["play_time"].asInt());
    EXPECT_EQ(Board(), stored()) << "no board in progress";
    // The last puzzle is emptied because nothing is left to continue, while its package is still
    // remembered.
    EXPECT_EQ("", ud()->_lastImg);
    EXPECT_EQ("animals", ud()->_lastPkg);
    ResultPopup* popup = harness.findByType<ResultPopup>();
    ASSERT_NE(nullptr, popup);
    EXPECT_EQ(10, popup->getBoardSize());
    // Time keeps still from now on, and nothing more is saved.
    advanceMs(5000);
    // Painting and taking a snapshot after the clear must not bring a stored board back.
    game->fillRect(5, 5, CursorType::X, true);
    game->saveBoardInHistory();
    EXPECT_EQ(Board(), stored());
    EXPECT_EQ(42000, game->getPlayTime());
}

using testing_support::saveFailedPopups;

TEST_F(PlayScreenTest, AClearOnAFullDiskKeepsTheBoardInProgressAndSaysSoOnce) {
    ud()->onWriteFailed = AppDelegate::showWriteFailure;  // as the launch sets it
    ASSERT_NE(nullptr, openCat());
    move(0, 0, CursorType::X);
    advanceMs(42000);
    // This move is the last one saved before the disk fills up, and it is what must still be there
    // afterwards.
    move(0, 1, CursorType::X);
    const Board before = stored();
    ASSERT_EQ(3, before.cell(0, 1));
    // The disk is full for everything from now on.
    engine::FileUtils::getInstance()->setWriteStepHook(
        [](engine::FileUtils::WriteStep step, const std::string&) {
            // Only the step that writes data fails; zero lets the other steps pass.
            return step == engine::FileUtils::WriteStep::WRITE ? ENOSPC : 0;
        });
    solveByMove();
    harness.step(30);
    // The screen counts the puzzle as cleared and shows the result even though the progress could
    // not be stored.
    EXPECT_TRUE(game->isCleared());
    EXPECT_EQ(before, stored()) << "the board in progress stays";
    ValueMap onDisk = engine::FileUtils::getInstance()->getValueMapFromFile(dir.file("animals.plist"));
    const ValueMap diskEntry = onDisk["10_cat"].asValueMap();
    EXPECT_FALSE(diskEntry.count("cleared") && diskEntry.at("cleared").asBool());
    ValueMap memory = entry();
    // The player data in memory must match the file again, or a later save would write a clear
    // whose board is still in progress.
    EXPECT_EQ(diskEntry.size(), memory.size());
    for (const auto& kv : diskEntry) EXPECT_EQ(kv.second.asString(), memory[kv.first].asString()) << kv.first;
    EXPECT_EQ("10_cat", ud()->_lastImg) << "still the puzzle to continue";
    EXPECT_NE(nullptr, harness.findByType<ResultPopup>());
    EXPECT_EQ(1, saveFailedPopups(harness));

    // More failures while the first is told add no popup.
    ud()->setSfx(!ud()->_sfx);
    // Two more saves on the full disk, one of the settings and one of the progress; neither may
    // open a second popup.
    ud()->saveDataForPkg("animals", ud()->loadDataForPkg("animals"));
    harness.step(30);
    EXPECT_EQ(1, saveFailedPopups(harness));
    // Removed so that later tests can write again.
    engine::FileUtils::getInstance()->setWriteStepHook(nullptr);
}

TEST_F(PlayScreenTest, TheBestTimeIsKeptOnlyWhenBetter) {
    struct Case {
        int best;
        bool cleared;
        int now;
        int want;
    };
    const Case cases[] = {
        {30000, true, 40000, 30000},   // slower: kept
        {30000, true, 20000, 20000},   // faster: replaced
        {30000, false, 40000, 40000},  // never cleared: whatever was there
        {0, true, 5000, 5000},         // a broken best below 1 ms
    };
    for (const Case& c : cases) {
        // The old screen goes first, since leaving it can still write a time; only then are the
        // board and the entry prepared.
        harness.runScene(engine::Scene::create());
        ud()->removeSavedBoard("animals", "10_cat");
        storeEntry(c.cleared, c.best, 0);
        ASSERT_NE(nullptr, openCat());
        // The stored play time is 0, so this is exactly the time of the clear.
        advanceMs(c.now);
        solveByMove();
        harness.step();
        EXPECT_EQ(c.want, entry()["cleared_play_time"].asInt()) << c.best << " " << c.now;
        EXPECT_TRUE(entry()["cleared"].asBool());
    }
}

TEST_F(PlayScreenTest, AClearInNoTimeRecordsOneMillisecond) {
    // The clock is not moved, so the measured time is 0. It is raised to 1, because a stored best
    // below 1 ms is not taken as a time to beat.
    ASSERT_NE(nullptr, openCat());
    solveByMove();
    harness.step();
    EXPECT_EQ(1, entry()["cleared_play_time"].asInt());
}

TEST_F(PlayScreenTest, TheDeferredClearRunsOnlyIfStillSolved) {
    ASSERT_NE(nullptr, openCat());
    // Only schedules the clear; the board is changed again before the next frame comes.
    solveByMove();
    game->fillRect(0, 0, CursorType::X, false);  // an undo in the same frame
    const PuzzleSolution& s = game->getSolution();
    int filled = -1;
    // Walks the board row by row to the first cell the solution fills: i = 23 is column 3, row 2.
    // Emptying that cell is sure to leave the board unsolved.
    for (int i = 0; i < 100 && filled < 0; ++i)
        if (s.cell(i % 10, i / 10) == 1) filled = i;
    game->fillRect(filled % 10, filled / 10, CursorType::NONE, true);
    ASSERT_FALSE(game->isSolved());
    // Two frames are enough for the deferred check, which a normal clear finishes in one.
    harness.step(2);
    EXPECT_FALSE(game->isCleared());
    EXPECT_FALSE(entry()["cleared"].asBool());
}

TEST_F(PlayScreenTest, ClosingTheResultGoesBackToThePackage) {
    ASSERT_NE(nullptr, openCat());
    advanceMs(1000);
    solveByMove();
    for (int i = 0; i < 40; ++i) harness.step();
    ResultPopup* popup = harness.findByType<ResultPopup>();
    ASSERT_NE(nullptr, popup);
    popup->hide(true, false);
    // Bounded to 60 frames, so a popup that never leads back ends in a failure instead of an
    // endless loop.
    for (int i = 0; i < 60 && !harness.findByType<PackageScene>(); ++i) harness.step();
    harness.stepUntilTransitionDone();
    EXPECT_NE(nullptr, harness.findByType<PackageScene>());
    EXPECT_EQ(nullptr, harness.findByType<GameScene>());
}

TEST_F(PlayScreenTest, ASharedPuzzleGoesBackToANewUserPuzzlesPage) {
    Board cells = Board::fromRows({"##........", "#.........", "..........", "..........", "..........",
                                   "..........", "..........", "..........", "..........", ".........#"});
    engine::Scene* scene =
        GameScene::createScene(PuzzleFacts::kUserPuzzlesPackage, PuzzleCode::encode(cells), "", nullptr);
    ASSERT_NE(nullptr, scene);
    ASSERT_TRUE(harness.runScene(scene));
    harness.findByType<GameScene>()->back();
    harness.stepUntilTransitionDone();
    EXPECT_NE(nullptr, harness.findByType<UserPuzzlesScene>());
}

TEST_F(PlayScreenTest, SideThirtyDimsTheBar) {
    engine::Image* image = testing_support::loadShippedPuzzle("animals", "30_lion");
    ASSERT_NE(nullptr, image);
    ASSERT_TRUE(harness.runScene(GameScene::createScene("animals", "30_lion", "Lion", image)));
    game = harness.findByType<GameScene>();
    // The bar is fully transparent while its two buttons are about half visible.
    EXPECT_EQ(0, game->getNavigationBar()->getOpacity());
    EXPECT_EQ(127, game->getBackItem()->getOpacity());
    EXPECT_EQ(127, game->getSettingsItem()->getOpacity());
    // Column hints that overflow need the title's room, so then it is hidden completely.
    const int titleOpacity = game->hasColumnHintsOverflow() ? 0 : 128;
    EXPECT_EQ(titleOpacity, game->getTitleLabel()->getOpacity());
}

// ---- game pad and keyboard ----

TEST_F(PlayScreenTest, TheSettingsChooseTheGamePad) {
    ASSERT_NE(nullptr, openCat());
    EXPECT_EQ(0, game->getPadMode());
    EXPECT_TRUE(game->getBoardTouchListener()->isEnabled());
    // The running screen is left before the settings change, so that the next opening reads them
    // all anew.
    harness.runScene(engine::Scene::create());
    usePad(2);
    ud()->setVibrationIntensity(UserData::VibrationIntensity::MEDIUM);
    ASSERT_NE(nullptr, openCat());
    EXPECT_EQ(1, game->getPadMode());
    EXPECT_FLOAT_EQ(0.2f, game->getPadDelay());
    EXPECT_EQ(3, game->getVibrationMsec());
    // In pad mode the board no longer takes touches directly.
    EXPECT_FALSE(game->getBoardTouchListener()->isEnabled());
    EXPECT_EQ(720, game->getControlPanel()->getContentSize().width);
    EXPECT_EQ(CursorType::NONE, game->getCursorType());
    // The cursor is off the board until the first arrow press.
    EXPECT_EQ((BoardGeometry::Cell{-1, -1}), game->getCursor());
}

TEST_F(PlayScreenTest, AutoRepeatFollowsThePadDelay) {
    // "pad_delay" 0, 1, 2: 0.3, 0.4 and 0.2 s before the first repeat, a tenth of it after.
    for (int setting : {0, 1, 2}) {
        harness.runScene(engine::Scene::create());
        usePad(setting);
        ASSERT_NE(nullptr, openCat());
        const float delay = game->getPadDelay();
        // At 60 frames a second the three delays are 18, 24 and 12 frames. Rounding matters, as
        // the float product can fall just under the whole number.
        const int firstFrames = static_cast<int>(std::lround(delay * 60));
        harness.keyPress(Key::KEY_RIGHT_ARROW);
        harness.step();
        EXPECT_EQ((BoardGeometry::Cell{0, 0}), game->getCursor()) << "the first press lands on the top-left";
        // With the frame already run this stops one short of the delay, at frame 17 of 18; the
        // next two frames go past it and bring the first repeat.
        harness.step(firstFrames - 2);
        EXPECT_EQ(0, game->getCursor().column) << setting;
        harness.step(2);
        EXPECT_EQ(1, game->getCursor().column) << setting;
        // Then one step every delay / 10 (rounded up to whole frames): count them over one more delay.
        const int repeats = stepsOver(firstFrames);
        // For 0.3 s a repeat takes 1.8 frames, rounded up to 2, so 18 / 2 = 9 steps; 0.4 s gives
        // 24 / 3 = 8 and 0.2 s gives 12 / 2 = 6. The small subtraction keeps float error from
        // adding a frame.
        const int want = firstFrames / static_cast<int>(std::ceil(delay * 0.1f * 60 - 0.01f));
        // One step of tolerance, since the window may begin just before or just after a repeat.
        EXPECT_NEAR(want, repeats, 1) << setting;
        harness.keyRelease(Key::KEY_RIGHT_ARROW);
        harness.step();
        const int stopped = game->getCursor().column;
        harness.step(30);
        EXPECT_EQ(stopped, game->getCursor().column) << "release stops it at once";
    }
}

TEST_F(PlayScreenTest, CursorWrapsAroundTheEdges) {
    usePad();
    ASSERT_NE(nullptr, openCat());
    game->handleArrowButton(ArrowDir::UP, KeyEvent::PRESS);  // onto (0, 0)
    game->handleArrowButton(ArrowDir::UP, KeyEvent::RELEASE);
    // From the top row up goes to row 9, as rows count downwards; left from column 0 then goes to
    // column 9.
    game->handleArrowButton(ArrowDir::UP, KeyEvent::PRESS);
    game->handleArrowButton(ArrowDir::UP, KeyEvent::RELEASE);
    EXPECT_EQ((BoardGeometry::Cell{0, 9}), game->getCursor());
    game->handleArrowButton(ArrowDir::LEFT, KeyEvent::PRESS);
    game->handleArrowButton(ArrowDir::LEFT, KeyEvent::RELEASE);
    EXPECT_EQ((BoardGeometry::Cell{9, 9}), game->getCursor());
    EXPECT_TRUE(game->getCursorFrame()->isVisible());
}

TEST_F(PlayScreenTest, KeyboardMapDrivesDirectionsAndTools) {
    usePad();
    ASSERT_NE(nullptr, openCat());
    struct Step {
        Key key;
        BoardGeometry::Cell cursor;
    };
    harness.keyTap(Key::KEY_DOWN_ARROW);  // onto (0, 0)
    // The walk uses each direction once by arrow key and once by keypad key, and ends where it
    // began, at (0, 0).
    const Step steps[] = {{Key::KEY_RIGHT_ARROW, {1, 0}}, {Key::KEY_KP_RIGHT, {2, 0}},
                          {Key::KEY_DOWN_ARROW, {2, 1}},  {Key::KEY_KP_DOWN, {2, 2}},
                          {Key::KEY_LEFT_ARROW, {1, 2}},  {Key::KEY_KP_LEFT, {0, 2}},
                          {Key::KEY_UP_ARROW, {0, 1}},    {Key::KEY_KP_UP, {0, 0}}};
    for (const Step& s : steps) {
        harness.keyTap(s.key);
        EXPECT_EQ(s.cursor, game->getCursor()) << static_cast<int>(s.key);
    }
    const struct {
        Key key;
        int value;
    } tools[] = {
        {Key::KEY_ENTER, 1}, {Key::KEY_KP_ENTER, 1}, {Key::KEY_BACKSLASH, 2}, {Key::KEY_BACKSPACE, 3}};
    for (const auto& t : tools) {
        // Moves to a fresh cell before each tool, because a press on a cell that already has the
        // tool's value would erase it.
        harness.keyTap(Key::KEY_RIGHT_ARROW);
        harness.keyTap(t.key);
        const BoardGeometry::Cell at = game->getCursor();
        EXPECT_EQ(t.value, game->getBoard().cell(at.column, at.row)) << static_cast<int>(t.key);
    }
    EXPECT_EQ(1, stored().cell(1, 0)) << "each tool release is a saved move";
}

TEST_F(PlayScreenTest, HeldToolPaintsAlongTheWayAndAnErasingStrokeEmptiesItsValueOnly) {
    usePad();
    ASSERT_NE(nullptr, openCat());
    harness.keyTap(Key::KEY_RIGHT_ARROW);  // (0, 0)
    // A cross in the way of the stroke, painted without a snapshot, so it does not add to the
    // history counted below.
    game->fillRect(2, 0, CursorType::X, true);
    harness.keyPress(Key::KEY_ENTER);
    harness.step();
    for (int i = 0; i < 4; ++i) harness.keyTap(Key::KEY_RIGHT_ARROW);
    harness.keyRelease(Key::KEY_ENTER);
    harness.step();
    EXPECT_EQ(1, game->getBoard().cell(0, 0));
    EXPECT_EQ(1, game->getBoard().cell(1, 0));
    EXPECT_EQ(3, game->getBoard().cell(2, 0)) << "other values stay with the setting off";
    EXPECT_EQ(1, game->getBoard().cell(4, 0));
    // The cells painted from press to release form one undo step.
    EXPECT_EQ(1, game->getHistory().index()) << "one stroke, one snapshot";

    // Back to (0, 0) and erase: a press on a filled cell empties filled cells only.
    for (int i = 0; i < 4; ++i) harness.keyTap(Key::KEY_LEFT_ARROW);
    harness.keyPress(Key::KEY_ENTER);
    harness.step();
    // The first cell decides the whole stroke: it was filled, so the stroke erases value 1 and
    // passes over the cross.
    EXPECT_EQ(1, game->getEraseValue());
    for (int i = 0; i < 4; ++i) harness.keyTap(Key::KEY_RIGHT_ARROW);
    harness.keyRelease(Key::KEY_ENTER);
    harness.step();
    EXPECT_EQ(0, game->getEraseValue());
    // Turns row 0 into text by using each cell value as an index into ".#?x".
    EXPECT_EQ("..x.......", [&] {
        std::string s;
        for (int c = 0; c < 10; ++c) s += ".#?x"[game->getBoard().cell(c, 0)];
        return s;
    }());
    // A painting press after the erasing stroke paints again.
    harness.keyPress(Key::KEY_BACKSLASH);
    harness.step();
    EXPECT_EQ(0, game->getEraseValue());
    harness.keyRelease(Key::KEY_BACKSLASH);
    harness.step();
}

TEST_F(PlayScreenTest, RepeatedPressesAndLoneReleasesOfAKeyCountOnce) {
    usePad();
    ASSERT_NE(nullptr, openCat());
    harness.keyRelease(Key::KEY_ENTER);  // a release alone: nothing
    harness.keyRelease(Key::KEY_RIGHT_ARROW);
    harness.step();
    EXPECT_EQ((BoardGeometry::Cell{-1, -1}), game->getCursor());
    // The token goes up by one with each release that ends a counted press, so a release without a
    // press leaves it at 0.
    const int token = game->getArrowRepeatToken(ArrowDir::RIGHT);
    EXPECT_EQ(0, token);
    harness.keyPress(Key::KEY_RIGHT_ARROW);
    harness.step();
    // The keyboard's own repeat sends more presses: no new step, no second repeat chain.
    for (int i = 0; i < 3; ++i) {
        harness.keyPress(Key::KEY_RIGHT_ARROW);
        harness.step();
    }
    EXPECT_EQ(0, game->getCursor().column);
    harness.step(18);  // 0.3 s after the press
    harness.step(1);
    const int afterFirst = game->getCursor().column;
    // A repeat comes about every two frames, so one chain makes at most one step here; a second
    // chain would add its own.
    harness.step(2);  // 0.03 s
    EXPECT_LE(game->getCursor().column - afterFirst, 1) << "a single repeat chain";
    harness.keyRelease(Key::KEY_RIGHT_ARROW);
    // The second release finds the key already up and must not raise the token again.
    harness.keyRelease(Key::KEY_RIGHT_ARROW);
    harness.step();
    EXPECT_EQ(1, game->getArrowRepeatToken(ArrowDir::RIGHT));
}

TEST_F(PlayScreenTest, APopupReleasesEveryHeldArrowAndTool) {
    usePad();
    ASSERT_NE(nullptr, openCat());
    harness.keyTap(Key::KEY_RIGHT_ARROW);
    // The tool and the arrow are both still held when the popup opens.
    harness.keyPress(Key::KEY_ENTER);
    harness.keyPress(Key::KEY_RIGHT_ARROW);
    harness.step();
    ASSERT_EQ(CursorType::FILL, game->getCursorType());
    Popup* popup = Popup::createWithText("Note", "Title", PopupButtons::OK);
    popup->show(nullptr);
    harness.step(5);
    EXPECT_EQ(CursorType::NONE, game->getCursorType()) << "the stroke ended";
    const int column = game->getCursor().column;
    // A second is well beyond the first delay, so an arrow still counted as held would have moved
    // the cursor.
    harness.step(60);
    EXPECT_EQ(column, game->getCursor().column) << "nothing repeats underneath";
    popup->hide(true, true);
    harness.step(30);
    // The pad works again afterwards.
    harness.keyTap(Key::KEY_RIGHT_ARROW);
    // The test never released the arrow, so this press counts only because the popup freed the
    // key. The remainder covers the step from column 9 to 0.
    EXPECT_EQ((column + 1) % 10, game->getCursor().column);
}

TEST_F(PlayScreenTest, TheArrowPadFollowsOneTouch) {
    usePad();
    ASSERT_NE(nullptr, openCat());
    // Points of the arrow pad, whose centre is at (171, 163.5) on the panel.
    engine::Node* panel = game->getControlPanel();
    // Takes an offset from the centre of the pad; x grows to the right and y upwards, so (0, 120)
    // is the up arrow and (120, 0) the right one.
    auto at = [panel](float dx, float dy) {
        return panel->convertToWorldSpace(engine::Vec2(171 + dx, 163.5f + dy));
    };
    harness.touchDown(1, at(0, 120));
    harness.step();
    EXPECT_EQ((BoardGeometry::Cell{0, 0}), game->getCursor()) << "the first press lands on the top-left";
    // Onto another direction: the old one is released, the new one pressed.
    harness.touchMove(1, at(120, 0));
    harness.step();
    EXPECT_EQ((BoardGeometry::Cell{1, 0}), game->getCursor());
    // A second finger is not followed.
    harness.touchDown(2, at(-120, 0));
    harness.step();
    EXPECT_EQ((BoardGeometry::Cell{1, 0}), game->getCursor());
    harness.touchUp(2, at(-120, 0));
    // Off the pad the held direction keeps repeating; lifting the finger stops it.
    harness.touchMove(1, at(400, 0));
    // 40 frames exceed the first delay of 18, so repeats must have moved the cursor meanwhile.
    harness.step(40);
    const int column = game->getCursor().column;
    EXPECT_NE(1, column);
    harness.touchUp(1, at(400, 0));
    harness.step();
    const int stopped = game->getCursor().column;
    harness.step(30);
    EXPECT_EQ(stopped, game->getCursor().column);
}

TEST_F(PlayScreenTest, LeavingThePadModeEndsTheHeldStrokeAndFreesItsKey) {
    usePad();
    ASSERT_NE(nullptr, openCat());
    harness.keyTap(Key::KEY_RIGHT_ARROW);
    harness.keyPress(Key::KEY_ENTER);
    harness.step();
    ASSERT_EQ(CursorType::FILL, game->getCursorType());
    ASSERT_EQ(1, game->getBoard().cell(0, 0));
    const size_t snapshots = game->getHistory().size();
    ud()->setPadMode(false);
    // Rebuilds the controls for touch while the key is down; the held stroke must be closed by the
    // switch, as its release will not arrive.
    game->makeButtonsOrGamePad();
    EXPECT_EQ(snapshots + 1, game->getHistory().size()) << "the stroke ended with its snapshot";
    EXPECT_EQ(1, stored().cell(0, 0)) << "and was saved";
    harness.keyRelease(Key::KEY_ENTER);  // no keyboard listener in touch mode
    harness.step();
    ud()->setPadMode(true);
    game->makeButtonsOrGamePad();
    // The rebuilt pad starts with its cursor off the board, so this press lands on (0, 0), the
    // cell painted before.
    harness.keyTap(Key::KEY_RIGHT_ARROW);
    harness.keyPress(Key::KEY_ENTER);
    harness.step();
    EXPECT_EQ(CursorType::FILL, game->getCursorType()) << "the key is not stuck down";
    EXPECT_EQ(0, game->getBoard().cell(0, 0)) << "its press erased the filled cell";
}

TEST_F(PlayScreenTest, VibrationFollowsTheSettingsAndTheMode) {
    testing_support::FakeJava java;
    // The JNI signature of a method that takes one long and returns nothing.
    java.addUtils("vibrate", "(J)V");
    struct Case {
        bool pad;
        bool vibration;
        bool inTouch;
        bool vibrates;
    };
    // With the pad only the vibration setting counts, in touch mode the touch setting must be on
    // as well. In the second row the touch setting alone is not enough.
    const Case cases[] = {{true, true, false, true},
                          {true, false, true, false},
                          {false, true, false, false},
                          {false, true, true, true}};
    for (const Case& c : cases) {
        harness.runScene(engine::Scene::create());
        ud()->setPadMode(c.pad);
        ud()->setVibration(c.vibration);
        ud()->setVibrationInTouch(c.inTouch);
        ud()->setVibrationIntensity(UserData::VibrationIntensity::STRONG);
        ASSERT_NE(nullptr, openCat());
        // The fake keeps the calls of earlier rounds, so only the difference counts.
        const size_t before = java.callsOf("vibrate").size();
        game->vibrate();
        std::vector<testing_support::FakeJava::Call> calls = java.callsOf("vibrate");
        ASSERT_EQ(before + (c.vibrates ? 1 : 0), calls.size()) << c.pad << c.vibration << c.inTouch;
        if (c.vibrates) {
            // The strong setting asks for 10; the medium one gave 3 in the settings test.
            EXPECT_EQ(int64_t{10}, std::get<int64_t>(calls.back().args[0]));
        }
    }
}

TEST_F(PlayScreenTest, AnArrowPressVibratesOnceAndItsRepeatsDoNot) {
    testing_support::FakeJava java;
    java.addUtils("vibrate", "(J)V");
    usePad();
    ASSERT_NE(nullptr, openCat());
    harness.keyPress(Key::KEY_RIGHT_ARROW);
    harness.step();
    // Makes sure that repeats really happened; without them a single vibration would prove
    // nothing.
    EXPECT_GT(stepsOver(40), 2);
    harness.keyRelease(Key::KEY_RIGHT_ARROW);
    harness.step();
    EXPECT_EQ(1u, java.callsOf("vibrate").size());
}

}  // namespace
