// The fullscreen ad after a solved puzzle over recording ad plugins: the choice by the weights
// with an injected draw, the way back only after the step, and a step whose video never ends
// leaving nothing behind its play screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Classes/AdProbs.h"
#include "Classes/GameScene.h"
#include "Classes/GooglePlayAds.h"
#include "Classes/MessageQueue.h"
#include "Classes/MyResources.h"
#include "Classes/PackageScene.h"
#include "Classes/ResultPopup.h"
#include "Classes/UnityAds.h"
#include "engine/EventDispatcher.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "engine/base/Image.h"
#include "tests/game/PlayScreenSteps.h"
#include "tests/game/ShippedPuzzle.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakePlugins.h"
#include "tests/support/Harness.h"
#include "tests/support/TempDir.h"

using testing_support::FakeAds;

namespace {

// The picture is an opaque white square: every byte of the buffer is 255, four bytes per pixel, so
// a side of 10 takes 400 bytes and one of 30 takes 3600. The image is autoreleased, so callers
// must not release it and have to hand it on before the pool is drained.
engine::Image* pictureOfSide(int side) {
    std::vector<unsigned char> rgba(static_cast<size_t>(side) * side * 4, 255);
    auto* image = new engine::Image();
    EXPECT_TRUE(image->initWithRawData(rgba.data(), rgba.size(), side, side, 8));
    image->autorelease();
    return image;
}

// The log, the directory and the harness are built in this order before SetUp runs and are
// destroyed in reverse, so the harness goes while the other two still exist. The cases drive the
// two plugins by firing events at them and read the outcome from their recorded calls.
class AfterClearAdScreen : public ::testing::Test {
protected:
    // The order counts: the server address is set before any singleton is asked for, and the fakes
    // are installed before the ad singletons, so one that looks up its plugin on creation finds
    // the recording one.
    void SetUp() override {
        // The weights' download fails at once: the cases set the weights themselves.
        setenv("PULO_SERVER_URL", "http://127.0.0.1:1", 1);
        testing_support::installFakeAds("GooglePlayAds");
        testing_support::installFakeAds("UnityAds");
        MyResources::getInstance();
        MessageQueue::getInstance();
        GooglePlayAds::getInstance();
        UnityAds::getInstance();
        admob = testing_support::loadFake<FakeAds>("GooglePlayAds");
        unity = testing_support::loadFake<FakeAds>("UnityAds");
    }
    // The injected draw is static on ResultPopup and would outlast the fixture, so it is taken out
    // after each test.
    void TearDown() override { ResultPopup::setRandomSource(nullptr); }
    // Walks the recorded calls from the newest back to the first "showAds" and returns its
    // placement, or "" when nothing was shown. PlacementID wins over AdmobType, which gives
    // "video" for the video plugin and "2" for AdMob. A show call with neither key makes at()
    // throw.
    static std::string lastShown(FakeAds* plugin) {
        for (auto it = plugin->calls.rbegin(); it != plugin->calls.rend(); ++it)
            if (it->op == "showAds") {
                auto id = it->info.find("PlacementID");
                return id != it->info.end() ? id->second : it->info.at("AdmobType");
            }
        return "";
    }

    testing_support::CapturedLog log;
    testing_support::TempDir dir;
    engine::test::Harness harness;
    FakeAds* admob = nullptr;
    FakeAds* unity = nullptr;
};

// All rows run in one test against the same singletons, so each one sets the weights and the draw,
// loads its ads, shows and hides a popup, checks log and plugins, and then uses up what it loaded.
TEST_F(AfterClearAdScreen, TheDrawAgainstTheWeightsPicksTheAdAndTheStepEndsWithItsDismissal) {
    // The three flags say which ads are loaded. With equal weights a draw of 0.5 lies in the
    // middle third (0.33 to 0.67), the video's share on a side of 30; the next row changes only
    // the side to 25 and gets AdMob. The rows after it show that a weight of 1 does not help an ad
    // that is not loaded.
    const struct {
        const char* name;
        float admobWeight, videoWeight, rewardedWeight;
        int side;
        double draw;
        bool interstitial, video, rewardedVideo;
        const char* line;
        const char* admobShown;  // "" none
        const char* unityShown;
    } cases[] = {
        {"defaults", 1, 0, 0, 10, 0.7, true, true, true, "AdMob Fullscreen", "2", ""},
        {"the video's share of a 30 board", 1, 1, 1, 30, 0.5, true, true, true, "UnityAds Fullscreen", "",
         "video"},
        {"the video weight is not drawn below 30", 1, 1, 1, 25, 0.5, true, true, true, "AdMob Fullscreen",
         "2", ""},
        {"no interstitial loaded", 1, 0, 0, 10, 0.2, false, true, false, "UnityAds Fullscreen", "", "video"},
        {"only a rewarded video", 1, 0, 0, 15, 0.2, false, false, true, "UnityAds Fullscreen Rewarded", "",
         "rewardedVideo"},
        {"nothing loaded", 1, 1, 1, 30, 0.2, false, false, false, "Ad: Nothing to show!", "", ""},
    };
    AdProbs* probs = AdProbs::getInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        probs->_fullscreenAdmob = c.admobWeight;
        probs->_fullscreenUnityadsVideo = c.videoWeight;
        probs->_fullscreenUnityadsRewardedVideo = c.rewardedWeight;
        const double draw = c.draw;
        // The draw is captured by value because the source stays installed after this iteration's
        // local is gone.
        ResultPopup::setRandomSource([draw] { return draw; });
        // Without this, lastShown could find a show from the previous row, or from the clearing at
        // its end.
        admob->calls.clear();
        unity->calls.clear();
        // Event 0 reports a placement as loaded. A placement that is not fired here stays
        // unavailable for the row.
        if (c.interstitial) admob->fire(0, "2");
        if (c.video) unity->fire(0, "video");
        if (c.rewardedVideo) unity->fire(0, "rewardedVideo");

        engine::Scene* scene = engine::Scene::create();
        scene->addChild(engine::LayerColor::create());
        ASSERT_TRUE(harness.runScene(scene));
        std::vector<bool> hidden;
        ResultPopup* popup = ResultPopup::create("x", "X", pictureOfSide(c.side), 1000);
        ASSERT_NE(nullptr, popup);
        // The results are collected in a vector rather than a flag, so a callback that came twice
        // would fail the comparison below.
        popup->onHidden = [&hidden](bool ok) { hidden.push_back(ok); };
        popup->show(nullptr);
        harness.step(40);
        popup->hide(true, true);
        harness.step(3);
        EXPECT_TRUE(log.contains(c.line));
        EXPECT_EQ(c.admobShown, lastShown(admob));
        EXPECT_EQ(c.unityShown, lastShown(unity));
        if (*c.unityShown) {
            // A video ends the step only when it is dismissed, one frame later.
            EXPECT_TRUE(hidden.empty());
            // Event 2 carries the result and the placement in one string, such as
            // "COMPLETED:video". It has to name the placement that was shown.
            unity->fire(2, std::string("COMPLETED:") + c.unityShown);
            harness.step(2);
        }
        // Exactly one call with true is expected. For AdMob and for "nothing loaded" it has come
        // within the three frames above, with no event fired by the test.
        EXPECT_EQ(std::vector<bool>{true}, hidden);
        // Whatever was loaded and not shown is cleared for the next case.
        unity->fire({{1, "video"}});
        // An ad that was loaded but passed over would still be available in the next row and could
        // change its choice. Showing it uses it up; in the "defaults" row that means both videos.
        if (c.interstitial && !*c.admobShown) GooglePlayAds::getInstance()->showAds(AdsInterface::FULLSCREEN);
        if (c.video && std::string(c.unityShown) != "video")
            UnityAds::getInstance()->showAds(AdsInterface::VIDEO);
        if (c.rewardedVideo && std::string(c.unityShown) != "rewardedVideo")
            UnityAds::getInstance()->showAds(AdsInterface::REWARDED_VIDEO);
        harness.step(2);
        hidden.clear();
        // The result is dropped. The call stands between the rows because a leftover "AdMob
        // Fullscreen" would satisfy the log check of a later row.
        log.lines();
    }
}

// Leaves the play screen while its step still waits for a video, then sends the dismissal by hand.
// A listener that outlived the screen would react to it.
TEST_F(AfterClearAdScreen, AVideoThatNeverEndsLeavesNoListenerBehindItsPlayScreen) {
    AdProbs* probs = AdProbs::getInstance();
    // No draw is injected here: with only the rewarded video loaded, the choice does not depend on
    // it.
    probs->_fullscreenAdmob = 0;
    unity->fire(0, "rewardedVideo");
    engine::Image* image = testing_support::loadShippedPuzzle("animals", "10_cat");
    ASSERT_TRUE(harness.runScene(GameScene::createScene("animals", "10_cat", "Cat", image)));
    GameScene* game = harness.findByType<GameScene>();
    testing_support::solveByMove(game);
    harness.step(2);
    ResultPopup* popup = harness.findByType<ResultPopup>();
    ASSERT_NE(nullptr, popup);
    harness.step(40);
    popup->hide(true, true);
    harness.step(3);
    ASSERT_TRUE(log.contains("UnityAds Fullscreen Rewarded"));
    ASSERT_NE(nullptr, harness.findByType<GameScene>());  // waiting for the video's end

    // The player gets away some other way; the video's end never comes.
    engine::Scene* elsewhere = engine::Scene::create();
    // Running another scene replaces the play screen, which is the moment its listener has to go.
    ASSERT_TRUE(harness.runScene(elsewhere));
    // A later dismissal (the next clear's own step) reaches no listener of the old screen.
    harness.director()->getEventDispatcher()->dispatchCustomEvent(ResultPopup::kAdsDismissed);
    // A stray way back may take several frames, so the scene is checked only after 30 of them.
    harness.step(30);
    EXPECT_EQ(elsewhere, harness.director()->getRunningScene());
    EXPECT_EQ(nullptr, harness.findByType<PackageScene>());
}

}  // namespace
