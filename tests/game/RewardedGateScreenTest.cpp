// The package browser's rewarded-video gate over a recording ad plugin: which boards wait for a
// video, a video closed early, none loaded, and an interval of 0.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Classes/AdProbs.h"
#include "Classes/GameScene.h"
#include "Classes/GooglePlayAds.h"
#include "Classes/LoadingOverlay.h"
#include "Classes/MessageQueue.h"
#include "Classes/MyResources.h"
#include "Classes/PackageScene.h"
#include "engine/Scene.h"
#include "engine/base/Image.h"
#include "engine/base/UserDefault.h"
#include "tests/game/ShippedPuzzle.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakePlugins.h"
#include "tests/support/Harness.h"
#include "tests/support/TempDir.h"

using testing_support::FakeAds;

namespace {

// Drives the browser with a fake ad plugin in place of the real one. A test sends plugin events
// with ads->fire, opens a puzzle, steps frames, and then checks which calls the plugin recorded
// and which scene is running.
class RewardedGateScreen : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the singletons below are created, so one that reads it on creation gets this
        // local address and not a real server.
        setenv("PULO_SERVER_URL", "http://127.0.0.1:1", 1);
        // The fake has to be installed before GooglePlayAds is created, or that would not find it
        // as its plugin.
        testing_support::installFakeAds("GooglePlayAds");
        MyResources::getInstance();
        MessageQueue::getInstance();
        GooglePlayAds::getInstance();
        ads = testing_support::loadFake<FakeAds>("GooglePlayAds");
        ASSERT_TRUE(harness.runScene(PackageScene::createScene("animals")));
        browser = harness.findByType<PackageScene>();
        ASSERT_NE(nullptr, browser);
    }
    void TearDown() override {
        // Balances the retain in openPuzzle(). The image is null if the test opened no puzzle.
        if (image) image->release();
    }
    // The browser's closures hold the picture as the package does: kept for the whole test.
    void openPuzzle(const std::string& key) {
        // To be called once per test: image keeps a single picture, and TearDown releases just
        // that one.
        image = testing_support::loadShippedPuzzle("animals", key);
        ASSERT_NE(nullptr, image);
        image->retain();
        browser->openGameScene(key, key, image);
        harness.step(2);
    }
    int rewardedShows() const {
        int n = 0;
        // The op is compared first, so at(), which throws on a missing key, is reached only for
        // showAds calls.
        for (const auto& c : ads->calls) n += c.op == "showAds" && c.info.at("AdmobType") == "3";
        return n;
    }
    // Null means that no game scene came up, for example because the browser is still there.
    GameScene* openedGame() {
        harness.stepUntilTransitionDone();
        harness.step(2);
        return harness.findByType<GameScene>();
    }
    static std::string viewTime() {
        // The default "0" stands for no viewing recorded yet.
        return engine::UserDefault::getInstance()->getStringForKey("rewarded_view_time", "0");
    }

    testing_support::CapturedLog log;
    testing_support::TempDir dir;
    engine::test::Harness harness;
    FakeAds* ads = nullptr;
    PackageScene* browser = nullptr;
    engine::Image* image = nullptr;
};

TEST_F(RewardedGateScreen, BoardsBelowTheMinimumOpenAtOnce) {
    // The same event comes before the 30_lion cases that do show a video, so this board opens
    // because of its size and not for want of an ad.
    ads->fire(0, "3");
    openPuzzle("25_giraffe");
    EXPECT_EQ(0, rewardedShows());
    ASSERT_NE(nullptr, openedGame());
}

TEST_F(RewardedGateScreen, WithoutALoadedVideoTheLargePuzzleOpens) {
    openPuzzle("30_lion");
    EXPECT_TRUE(log.contains("No rewarded ad for now"));
    EXPECT_EQ(0, rewardedShows());
    ASSERT_NE(nullptr, openedGame());
}

TEST_F(RewardedGateScreen, AVideoClosedEarlyKeepsTheBrowserAndTheOverlayGoesTwoSecondsLater) {
    ads->fire(0, "3");
    openPuzzle("30_lion");
    EXPECT_EQ(1, rewardedShows());
    EXPECT_NE(nullptr, harness.findByType<LoadingOverlay>());
    // Event 3, which the interval test below sends in between, is missing here, and the view time
    // stays "0".
    ads->fire({{1, "3"}, {2, "3"}});
    harness.step(2);
    EXPECT_EQ("hideAds", ads->calls.back().op);
    EXPECT_EQ("1", ads->calls.back().info.at("AdmobType"));
    // 102 frames are 1.7 s, still within the two seconds; the 40 after them make 2.37 s.
    harness.step(100);
    EXPECT_NE(nullptr, harness.findByType<LoadingOverlay>());
    harness.step(40);
    EXPECT_EQ(nullptr, harness.findByType<LoadingOverlay>());
    EXPECT_EQ(browser, harness.findByType<PackageScene>());
    EXPECT_EQ(nullptr, harness.findByType<GameScene>());
    EXPECT_EQ("0", viewTime());
}

TEST_F(RewardedGateScreen, AVideoThatNeverShowsGivesTheBrowserBack) {
    ads->fire(0, "3");
    openPuzzle("30_lion");
    // The timeout, the overlay's two seconds and half a second of slack, in frames at 60 per
    // second.
    harness.step(static_cast<int>((GooglePlayAds::kShowTimeout + 2.5f) * 60));
    EXPECT_EQ(nullptr, harness.findByType<LoadingOverlay>());
    EXPECT_EQ(nullptr, harness.findByType<GameScene>());
}

TEST_F(RewardedGateScreen, WithNoIntervalTheSecondPassAsksForAnotherVideo) {
    AdProbs::getInstance()->_rewardedIntervalSec = 0;
    ads->fire(0, "3");
    openPuzzle("30_lion");
    // Event 0 arrives before event 2, so another video is ready when the second pass asks for one.
    ads->fire({{1, "3"}, {3, "3"}, {0, "3"}, {2, "3"}});
    harness.step(2);
    // The viewing is recorded, yet with an interval of 0 it does not spare the player the next
    // video.
    EXPECT_NE("0", viewTime());
    EXPECT_EQ(2, rewardedShows());
    // No event 0 this time, so the third pass finds nothing to show.
    ads->fire({{1, "3"}, {3, "3"}, {2, "3"}});
    harness.step(2);
    // No video loaded on the third pass: the puzzle opens.
    EXPECT_TRUE(log.contains("No rewarded ad for now"));
    ASSERT_NE(nullptr, openedGame());
    EXPECT_EQ(nullptr, harness.findByType<LoadingOverlay>());
}

}  // namespace
