// The ads and hints end to end on the desktop's house-ad plugins: a 30 x 30 puzzle opened from the
// package browser through the rewarded video, a hint bought with a video marking the wrong cell,
// the banner on the play screen, and the no-video popup when the house ads have no fill.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "Classes/GameScene.h"
#include "Classes/GooglePlayAds.h"
#include "Classes/LoadingOverlay.h"
#include "Classes/MessageQueue.h"
#include "Classes/MyResources.h"
#include "Classes/Package.h"
#include "Classes/PackageScene.h"
#include "Classes/Popup.h"
#include "Classes/UnityAds.h"
#include "desktop/DesktopAds.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/base/UserDefault.h"
#include "platform/PluginManager.h"
#include "tests/game/ShippedPuzzle.h"
#include "tests/support/Harness.h"
#include "tests/support/TempDir.h"

using engine::Vec2;
using CursorType = GameScene::CursorType;

namespace {

// In seconds. At 60 frames a second the load takes 15 frames and the video 30, which keeps the
// waits below short.
constexpr float kLoadDelay = 0.25f;
constexpr float kVideoLength = 0.5f;

// Each test calls start() first, since whether the ads have fill differs between them. The plugin
// pointer is borrowed from the plugin manager and not deleted here.
class HouseAdsPlay : public ::testing::Test {
protected:
    void start(bool fill) {
        setenv("PULO_SERVER_URL", "http://127.0.0.1:1", 1);
        desktop::HouseAdsOptions options;
        options.fill = fill;
        options.loadDelay = kLoadDelay;
        options.videoLength = kVideoLength;
        // The plugins are registered with their options before the ad singletons are first asked
        // for, the order the game has at launch.
        desktop::registerHouseAds(options);
        MyResources::getInstance();
        MessageQueue::getInstance();
        // As at launch.
        GooglePlayAds::getInstance();
        UnityAds::getInstance();
        // The cast gives null if the name leads to another kind of plugin, and the assertion below
        // then stops start().
        plugin = dynamic_cast<desktop::HouseAds*>(
            platform::PluginManager::getInstance()->loadPlugin("GooglePlayAds"));
        ASSERT_NE(nullptr, plugin);
        // Both flags are stored before a scene opens, so that first-time help does not cover the
        // board or take the taps.
        engine::UserDefault::getInstance()->setBoolForKey("help_visited", true);
        engine::UserDefault::getInstance()->setBoolForKey("game_pad_visited", true);
    }
    // Rounds to the nearest frame: 0.7 s gives 42. Plain truncation could lose a frame when the
    // float product falls just below a whole number.
    void seconds(float s) { harness.step(static_cast<int>(std::lround(s * 60.f))); }
    // Stops as soon as the ad is in and gives up after 120 frames, well beyond the 15 that loading
    // takes.
    void waitForRewarded() {
        for (int i = 0; i < 120 && !GooglePlayAds::getInstance()->isAdsReceived(AdsInterface::REWARDED); ++i)
            harness.step();
        ASSERT_TRUE(GooglePlayAds::getInstance()->isAdsReceived(AdsInterface::REWARDED));
    }
    // Watches the open video to its end, then closes it.
    void watchVideo() {
        ASSERT_TRUE(plugin->isFullscreenShowing());
        // The extra 0.2 s covers the frames around the start, so the countdown has reached zero
        // before the close point is tapped.
        seconds(kVideoLength + 0.2f);
        ASSERT_EQ(0.f, plugin->videoRemaining());
        harness.tap(plugin->closePoint());
        harness.step(3);
        ASSERT_FALSE(plugin->isFullscreenShowing());
    }
    // Half the content size is a point in the node's own space; the conversion gives the point on
    // screen, wherever its parents have placed it.
    Vec2 centreOf(engine::Node* n) const {
        return n->convertToWorldSpace(Vec2(n->getContentSize().width / 2, n->getContentSize().height / 2));
    }
    // The button is found by its text in the current language. Returns null when no label shows
    // it.
    engine::Label* hintButtonLabel() const {
        const std::string& text = MyResources::getInstance()->getString("hint");
        for (engine::Label* l : harness.findAllByType<engine::Label>())
            if (l->getString() == text) return l;
        return nullptr;
    }

    testing_support::TempDir dir;
    engine::test::Harness harness;
    desktop::HouseAds* plugin = nullptr;
};

TEST_F(HouseAdsPlay, ALargePuzzleOpensFromThePackageBrowserAfterTheVideosReward) {
    start(true);
    Package pkg("animals", true);
    // Stays -1 if the package has no such puzzle, which the first assertion catches.
    int lion = -1;
    for (size_t i = 0; i < pkg._puzzles.size(); ++i)
        if (pkg._puzzles[i].name == "30_lion") lion = static_cast<int>(i);
    ASSERT_GE(lion, 0);
    // The panels are named by index, so the puzzle must be on the page that is shown for its panel
    // to be found.
    ASSERT_LT(lion, 12);  // on the first page
    ASSERT_TRUE(harness.runScene(PackageScene::createScene("animals")));
    // The video must have loaded before the tap, as the tap is expected to open it within three
    // frames.
    waitForRewarded();

    harness.tap(centreOf(harness.findByName("panel" + std::to_string(lion))));
    harness.step(3);
    // While the video runs the browser is still there under the loading overlay; the puzzle opens
    // after the reward.
    EXPECT_NE(nullptr, harness.findByType<LoadingOverlay>());
    EXPECT_NE(nullptr, harness.findByType<PackageScene>());
    watchVideo();
    for (int i = 0; i < 60 && !harness.findByType<GameScene>(); ++i) harness.step();
    harness.stepUntilTransitionDone();
    GameScene* game = harness.findByType<GameScene>();
    ASSERT_NE(nullptr, game);
    EXPECT_EQ("30_lion", game->getPuzzleName());
    EXPECT_EQ(30, game->getSize());
    EXPECT_EQ(nullptr, harness.findByType<LoadingOverlay>());
    // A missing key also reads as "0", so this passes only if the reward stored a time.
    EXPECT_NE("0", engine::UserDefault::getInstance()->getStringForKey("rewarded_view_time", "0"));
    // The play screen shows the banner once it has loaded.
    seconds(kLoadDelay + 0.1f);
    EXPECT_TRUE(plugin->isBannerVisible());
}

TEST_F(HouseAdsPlay, AHintBoughtWithAVideoMarksTheWrongCell) {
    start(true);
    engine::Image* image = testing_support::loadShippedPuzzle("animals", "10_cat");
    ASSERT_TRUE(harness.runScene(GameScene::createScene("animals", "10_cat", "Cat", image)));
    GameScene* game = harness.findByType<GameScene>();
    ASSERT_NE(nullptr, game);
    // One wrongly filled cell.
    int wrongC = -1, wrongR = -1;
    // Takes the first cell, row by row, that the solution leaves empty. Both loops test wrongC, so
    // finding it ends both.
    for (int r = 0; r < 10 && wrongC < 0; ++r)
        for (int c = 0; c < 10 && wrongC < 0; ++c)
            if (game->getSolution().cell(c, r) == 0) {
                wrongC = c;
                wrongR = r;
            }
    game->fillRect(wrongC, wrongR, CursorType::FILL, false);
    // The fill is entered in the history as a finished move, as a player's stroke would be.
    game->saveBoardInHistory();
    waitForRewarded();
    // The count before the video; the same value is expected afterwards, so each pause the video
    // adds must be taken back.
    ASSERT_EQ(1, game->getRenderPauseCount());

    engine::Label* hint = hintButtonLabel();
    ASSERT_NE(nullptr, hint);
    harness.tap(centreOf(hint));
    harness.step(3);
    EXPECT_TRUE(game->isHintVideoPending());
    watchVideo();
    harness.step(2);
    // The mark must lie on the very cell that was filled wrongly.
    ASSERT_NE(nullptr, game->getHintMark(wrongC, wrongR));
    EXPECT_EQ(1, game->getRenderPauseCount());
    // The play clock has to run again once the video is closed, or the rest of the game would go
    // untimed.
    EXPECT_TRUE(game->getPlayClock().isRunning());
    EXPECT_TRUE(plugin->isBannerVisible());
}

TEST_F(HouseAdsPlay, WithoutFillTheHintButtonSaysNoVideoIsReady) {
    start(false);
    engine::Image* image = testing_support::loadShippedPuzzle("animals", "10_cat");
    ASSERT_TRUE(harness.runScene(GameScene::createScene("animals", "10_cat", "Cat", image)));
    GameScene* game = harness.findByType<GameScene>();
    // 0.45 s is past the 0.25 s load delay, so the missing ad is the result of a finished load and
    // not of one still under way.
    seconds(kLoadDelay + 0.2f);
    ASSERT_FALSE(GooglePlayAds::getInstance()->isAdsReceived(AdsInterface::REWARDED));
    EXPECT_FALSE(plugin->isBannerVisible());
    harness.tap(centreOf(hintButtonLabel()));
    harness.step(10);
    ASSERT_FALSE(Popup::getPopups().empty());
    bool said = false;
    // Looks through the labels of the top popup; one match is enough.
    for (engine::Label* l : harness.findAllByType<engine::Label>(Popup::getPopups().back()))
        said |= l->getString() == MyResources::getInstance()->getString("hint_msg_no");
    EXPECT_TRUE(said);
    // With no video to wait for, the game must not be left expecting a reward.
    EXPECT_FALSE(game->isHintVideoPending());
}

}  // namespace
