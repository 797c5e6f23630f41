// The play screen's battery-saving render pause headless: the flag goes up two frames after the
// screen has gone idle, every touch, key and popup holds it down while it lasts, and leaving the
// screen always leaves it down.
#include <gtest/gtest.h>

#include "Classes/GameScene.h"
#include "Classes/MyResources.h"
#include "Classes/Popup.h"
#include "Classes/ResultPopup.h"
#include "Classes/UserData.h"
#include "engine/Scene.h"
#include "tests/game/PlayScreenSteps.h"
#include "tests/support/Harness.h"
#include "tests/support/TempDir.h"

using CursorType = GameScene::CursorType;

namespace {

// Two things are watched side by side: the play screen's own count, 1 when it is idle and 0 while
// something holds drawing on, and the director's flag, which follows only after a delay.
class RenderPauseScreenTest : public ::testing::Test {
protected:
    void SetUp() override { MyResources::getInstance(); }

    GameScene* openCat() {
        // Stores the screen and returns it in one go, so a test can assert on the call. The
        // pointer owns nothing: tests that leave the play screen must not use game afterwards.
        return game = testing_support::openShippedPuzzleScreen(harness, "animals", "10_cat", "Cat");
    }
    bool paused() const { return harness.director()->renderPaused; }
    // Steps the harness as it counts, so asking also moves time on. The result is -1 when the flag
    // has not gone up within the limit.
    int framesUntilPaused(int limit = 10) { return testing_support::framesUntilRenderPaused(harness, limit); }

    testing_support::TempDir dir;
    engine::test::Harness harness;
    GameScene* game = nullptr;
};

TEST_F(RenderPauseScreenTest, TheFlagGoesUpInTheThirdFrameAfterTheScreenIsIdle) {
    ASSERT_NE(nullptr, openCat());
    EXPECT_EQ(1, game->getRenderPauseCount());
    EXPECT_EQ(3, framesUntilPaused());

    // A touch lowers it at once; its end raises it again two frames later.
    harness.touchDown(0, engine::Vec2(20, 20), true);
    EXPECT_FALSE(paused());
    EXPECT_EQ(0, game->getRenderPauseCount());
    harness.touchUp(0, engine::Vec2(20, 20), true);
    EXPECT_EQ(1, game->getRenderPauseCount());
    EXPECT_EQ(3, framesUntilPaused());
}

TEST_F(RenderPauseScreenTest, ATouchWithinTheDelayCancelsThePendingRaise) {
    ASSERT_NE(nullptr, openCat());
    // One frame of the delay has passed when the finger lands. Without a cancel the flag would
    // rise two frames later, well inside the six watched next. After the touch ends the full three
    // frames are needed again, so the delay restarts instead of continuing.
    harness.step();
    harness.touchDown(0, engine::Vec2(20, 20), true);
    EXPECT_EQ(-1, framesUntilPaused(6));
    harness.touchCancel(0);
    EXPECT_EQ(1, game->getRenderPauseCount());
    EXPECT_EQ(3, framesUntilPaused());
}

TEST_F(RenderPauseScreenTest, WithBatterySavingOffTheCountMovesButTheFlagStaysDown) {
    // Set before the screen opens, so the preference already holds when the screen first goes
    // idle.
    UserData::getInstance()->setBatterySaving(false);
    ASSERT_NE(nullptr, openCat());
    EXPECT_EQ(1, game->getRenderPauseCount());
    EXPECT_EQ(-1, framesUntilPaused());
}

TEST_F(RenderPauseScreenTest, TheDirectorTellsTheJavaSideAndDrawsNothingWhilePaused) {
    // Installed before the screen opens, so that the first change of mode is recorded too. Five
    // frames are enough for the flag to rise in the third; the last reported value is then 1, and
    // a touch brings it back to 0.
    harness.installRenderModeMethod();
    ASSERT_NE(nullptr, openCat());
    harness.stepFollowingRenderMode(5);
    ASSERT_FALSE(harness.renderModeCalls().empty());
    EXPECT_EQ(1, harness.renderModeCalls().back());
    harness.touchDown(0, engine::Vec2(20, 20), true);
    harness.stepFollowingRenderMode();
    EXPECT_EQ(0, harness.renderModeCalls().back());
}

TEST_F(RenderPauseScreenTest, BackgroundAndForegroundAreOneReason) {
    ASSERT_NE(nullptr, openCat());
    ASSERT_EQ(3, framesUntilPaused());
    // Going to the background lowers the flag at once and takes the count to 0; a single resume
    // brings it back to 1, so the pair leaves nothing behind, and the delay starts afresh.
    game->pause(true);
    EXPECT_FALSE(paused());
    EXPECT_EQ(0, game->getRenderPauseCount());
    game->resume(true);
    EXPECT_EQ(1, game->getRenderPauseCount());
    EXPECT_EQ(3, framesUntilPaused());
}

TEST_F(RenderPauseScreenTest, TheResultPopupHoldsDrawingOnAndLeavingLeavesTheFlagDown) {
    ASSERT_NE(nullptr, openCat());
    ASSERT_EQ(3, framesUntilPaused());
    testing_support::solveByMove(game);
    harness.step(2);
    ResultPopup* popup = harness.findByType<ResultPopup>();
    ASSERT_NE(nullptr, popup);
    EXPECT_EQ(0, game->getRenderPauseCount());
    // Five frames are more than the three an idle screen needs, so the flag staying down is due to
    // the popup and not to the delay.
    EXPECT_EQ(-1, framesUntilPaused(5));
    popup->hide(true, true);
    // Closing goes back: the flag stays down for the next screen and no raise fires later.
    EXPECT_EQ(-1, framesUntilPaused(30));
}

TEST_F(RenderPauseScreenTest, AScreenReplacedWhilePausedLowersTheFlag) {
    ASSERT_NE(nullptr, openCat());
    ASSERT_EQ(3, framesUntilPaused());
    // Only the director's flag is checked from here on, since the play screen that game points to
    // has been replaced.
    ASSERT_TRUE(harness.runScene(engine::Scene::create()));
    EXPECT_FALSE(paused());
}

}  // namespace

namespace {

TEST_F(RenderPauseScreenTest, APopupOverThePausedPlayScreenIsDrawnUntilItCloses) {
    harness.installRenderModeMethod();
    ASSERT_NE(nullptr, openCat());
    harness.stepFollowingRenderMode(5);
    ASSERT_EQ(1, harness.renderModeCalls().back());
    // Shown by nothing of the play screen: it does not know to resume.
    Popup* popup = Popup::createWithText("text", "title", PopupButtons::OK);
    popup->show(nullptr);
    const unsigned int frames = harness.director()->getTotalFrames();
    harness.stepFollowingRenderMode(30);
    // Thirty steps must draw at least 29 frames; the one frame of slack covers the change back
    // from paused drawing. A screen still paused would add hardly any.
    EXPECT_GE(harness.director()->getTotalFrames(), frames + 29);
    popup->hide(true, true);
    harness.stepFollowingRenderMode(3);
    EXPECT_EQ(1, harness.renderModeCalls().back());
    // The play screen's count is still 1: it never took part, so the popup's drawing was not
    // bought with a resume that someone would have to undo.
    EXPECT_EQ(1, game->getRenderPauseCount());
}

}  // namespace
