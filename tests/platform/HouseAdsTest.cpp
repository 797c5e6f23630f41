/*
 * Plays the desktop ads of HouseAds and HouseVideoAds over a small game scene and checks what they
 * report, what they draw and which touches they take. A plugin gets a listener and its
 * configuration, loads after a delay, shows an ad when asked, and loads again once a fullscreen ad
 * is closed. Time moves by stepping the harness, so waits are counted in frames and not in real
 * seconds. Results are pairs of a code and a text, and the fixture counts the touches that get
 * past the ads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Classes/MyResources.h"
#include "Classes/UserData.h"
#include "desktop/DesktopAds.h"
#include "desktop/DesktopPlatform.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "engine/base/FileUtils.h"
#include "platform/PluginManager.h"
#include "platform/ProtocolAnalytics.h"
#include "tests/support/Harness.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TempDir.h"

using desktop::HouseAds;
using desktop::HouseAdsOptions;
using desktop::HouseVideoAds;
using engine::test::Harness;
using Result = std::pair<int, std::string>;
using Results = std::vector<Result>;

namespace {

// In seconds of engine time, which the tests turn into frames at 60 a second.
constexpr float kLoadDelay = 1.f;
// The language test expects a countdown that starts at "3", so changing this length changes that
// text as well.
constexpr float kVideoLength = 3.f;

// Keeps every result with the thread it came on.
struct Listener : platform::AdsListener {
    // The message is copied into a string, so the result does not depend on how long msg lives.
    void onAdsResult(int code, const char* msg) override {
        results.emplace_back(code, msg);
        threads.push_back(std::this_thread::get_id());
    }
    // Hands over the results and leaves the list empty, so the next check sees just what came
    // after this one. The threads are kept.
    Results take() {
        Results r;
        r.swap(results);
        return r;
    }
    Results results;
    std::vector<std::thread::id> threads;
};

// With fill off, loads are refused and there is no ad to show.
HouseAdsOptions options(bool fill = true) {
    HouseAdsOptions o;
    o.fill = fill;
    o.loadDelay = kLoadDelay;
    o.videoLength = kVideoLength;
    return o;
}

// A running game screen under the ads, counting the touches that reach it as the play screen's
// screen-wide listener would see them.
struct HouseAdsSequence : ::testing::Test {
    void SetUp() override {
        engine::FileUtils::getInstance()->setAssetRoot(PULO_ASSET_DIR);
        auto* scene = engine::Scene::create();
        auto* listener = engine::EventListenerTouchOneByOne::create();
        // Claims each touch it sees. A tap on an ad leaves gameTouches alone only if the ad takes
        // it before this listener does.
        listener->onTouchBegan = [this](engine::Touch*, engine::Event*) {
            ++gameTouches;
            return true;
        };
        h.director()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, -1, scene);
        ASSERT_TRUE(h.runScene(scene));
    }

    // Rounds to whole frames: 1.1 seconds become 66 steps, where cutting off the fraction could
    // lose one to float error.
    void seconds(float s) { h.step(static_cast<int>(std::lround(s * 60.f))); }

    // Listens first, then configures, and steps 66 frames to get past the 60 of the load delay.
    // The load results are left in the listener, so most callers take() them before their own
    // checks.
    template <class Plugin>
    void start(Plugin& plugin) {
        plugin.setAdsListener(&listener);
        plugin.configDeveloperInfo({});
        seconds(kLoadDelay + 0.1f);
    }

    // Plugins in the fixture's tests are locals of the test body, so they are destroyed before
    // this harness is.
    Harness h{engine::Size(405.f, 720.f)};
    Listener listener;
    int gameTouches = 0;
};

}  // namespace

TEST_F(HouseAdsSequence, EachKindLoadsAfterTheDelayOnTheEngineThread) {
    HouseAds ads(options());
    ads.configDeveloperInfo({{"AdmobID", "a"}, {"FullScreenID", "b"}, {"RewardedID", "c"}});
    ads.setAdsListener(&listener);  // the provider configures first, then listens
    // 54 frames, still short of the 60 the load needs; the 12 below bring the count to 66.
    seconds(kLoadDelay - 0.1f);
    EXPECT_TRUE(listener.results.empty());
    seconds(0.2f);
    // The number before the colon is the kind: 1 the banner, 2 the fullscreen ad, 3 the rewarded
    // video.
    EXPECT_EQ(listener.take(), (Results{{0, "1:Loaded"}, {0, "2:Loaded"}, {0, "3:Loaded"}}));
    for (auto id : listener.threads) EXPECT_EQ(id, std::this_thread::get_id());
    for (int kind = 1; kind <= 3; ++kind) EXPECT_TRUE(ads.isLoaded(kind));
}

TEST_F(HouseAdsSequence, BannerShowsInItsPlaceOnceLoadedAndTakesItsClicks) {
    HouseAds ads(options());
    ads.setAdsListener(&listener);
    ads.showAds({{"AdmobType", "1"}, {"AdmobSizeEnum", "1"}}, 4);  // asked for before it loaded
    ads.configDeveloperInfo({});
    // The early request is kept until the banner has loaded, and until then there is nothing to
    // see.
    EXPECT_FALSE(ads.isBannerVisible());
    seconds(kLoadDelay + 0.1f);
    listener.take();
    ASSERT_TRUE(ads.isBannerVisible());

    // Bottom of the visible area, in the 86 points the play screen leaves free.
    engine::Vec2 at = ads.bannerPoint();
    const engine::Vec2 origin = h.director()->getVisibleOrigin();
    // Half of the 86 points puts the banner's centre 43 above the visible bottom edge.
    EXPECT_NEAR(at.y, origin.y + 43.f, 0.5f);
    EXPECT_NEAR(at.x, origin.x + h.director()->getVisibleSize().width / 2.f, 0.5f);

    h.tap(at);
    EXPECT_EQ(listener.take(), (Results{{1000, "1:Clicked"}}));
    EXPECT_EQ(gameTouches, 0);
    h.tap(engine::Vec2(at.x, at.y + 200.f));
    EXPECT_EQ(gameTouches, 1);  // above the banner the game has the mouse

    ads.hideAds({{"AdmobType", "1"}, {"AdmobSizeEnum", "1"}});
    EXPECT_FALSE(ads.isBannerVisible());
    // The same point as before, but with the banner hidden the tap reaches the game.
    h.tap(at);
    EXPECT_EQ(gameTouches, 2);
    EXPECT_TRUE(listener.results.empty());
}

// The whole sequence of a fullscreen ad: shown, clicked, closed, then loaded again after the delay.
TEST_F(HouseAdsSequence, FullscreenAdCoversTheGameUntilClosedAndLoadsAgain) {
    HouseAds ads(options());
    start(ads);
    listener.take();
    ads.showAds({{"AdmobType", "2"}}, 4);
    // Showing spends the loaded ad, so another show has to wait for the reload that follows the
    // close.
    EXPECT_FALSE(ads.isLoaded(2));  // used up
    h.step();
    EXPECT_EQ(listener.take(), (Results{{1, "2:Shown"}}));
    ASSERT_TRUE(ads.isFullscreenShowing());
    EXPECT_NE(h.findByName("houseAds.close", h.director()->getNotificationNode()), nullptr);

    // Three inputs and one result: the picture reports a click, while the corner and the Enter key
    // do nothing, not even close the ad.
    h.tap(ads.adPoint());
    h.tap(engine::Vec2(5.f, 5.f));  // outside the picture: still the ad's, nothing happens
    h.keyTap(engine::EventKeyboard::KeyCode::KEY_ENTER);
    EXPECT_EQ(listener.take(), (Results{{1000, "2:Clicked"}}));
    EXPECT_EQ(gameTouches, 0);

    h.tap(ads.closePoint());
    EXPECT_FALSE(ads.isFullscreenShowing());
    EXPECT_EQ(listener.take(), (Results{{2, "2:Closed"}}));
    // Closing starts a new load, which takes the full delay like the first.
    seconds(kLoadDelay + 0.1f);
    EXPECT_EQ(listener.take(), (Results{{0, "2:Loaded"}}));
    // The corner that belonged to the ad a moment ago is the game's again.
    h.tap(engine::Vec2(5.f, 5.f));
    EXPECT_EQ(gameTouches, 1);
}

// Rewarded videos: the reward comes only after the countdown, always before the close.
TEST_F(HouseAdsSequence, RewardedVideoRewardsOnlyAFullWatch) {
    struct Case {
        const char* name;
        float watch;   // seconds before the close is clicked
        bool backKey;  // close with the back key instead
        Results after;
    };
    // The two middle values sit on either side of the 3 second video: closing after 2.8 seconds
    // gives no reward, after 3.2 it does. In the rewarded cases code 3 comes before code 2, so a
    // listener knows of the reward by the time of the close.
    const Case cases[] = {
        {"closed at once", 0.f, false, {{1, "3:Shown"}, {2, "3:Closed"}}},
        {"closed just before the end", kVideoLength - 0.2f, false, {{1, "3:Shown"}, {2, "3:Closed"}}},
        {"back key before the end", 1.f, true, {{1, "3:Shown"}, {2, "3:Closed"}}},
        {"watched", kVideoLength + 0.2f, false, {{1, "3:Shown"}, {3, "3:Rewarded"}, {2, "3:Closed"}}},
        {"watched, then much later",
         kVideoLength + 30.f,
         true,
         {{1, "3:Shown"}, {3, "3:Rewarded"}, {2, "3:Closed"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new plugin for each case, so no loaded or open ad carries over. The listener and the
        // touch count are shared, so the last check covers the earlier cases too.
        HouseAds ads(options());
        start(ads);
        listener.take();
        ads.showAds({{"AdmobType", "3"}}, 4);
        h.step();
        seconds(c.watch);
        EXPECT_TRUE(ads.isFullscreenShowing());  // it never closes by itself
        if (c.backKey) {
            h.keyTap(engine::EventKeyboard::KeyCode::KEY_BACK);
        } else {
            h.tap(ads.closePoint());
        }
        EXPECT_FALSE(ads.isFullscreenShowing());
        EXPECT_EQ(listener.take(), c.after);
        seconds(kLoadDelay + 0.1f);
        EXPECT_EQ(listener.take(), (Results{{0, "3:Loaded"}}));
        EXPECT_EQ(gameTouches, 0);
    }
}

// The ads speak the player's language and use its font once the game has its resources.
TEST_F(HouseAdsSequence, TheTextsAreInThePlayersLanguage) {
    testing_support::TempDir writable;
    for (const char* lang : {"ko", "ja", "en"}) {
        SCOPED_TRACE(lang);
        // The language is set and the locale loaded before the ads are built, and the expected
        // texts come from the same resources.
        UserData::getInstance()->setLang(lang);
        MyResources* res = MyResources::getInstance();
        res->initLocale();
        // Collects the text of the labels now on the notification node. It also checks their font
        // along the way, leaving out the two fixed texts "AD" and "Pulo".
        auto texts = [&] {
            std::vector<std::string> all;
            for (engine::Label* l : h.findAllByType<engine::Label>(h.director()->getNotificationNode())) {
                all.push_back(l->getString());
                EXPECT_TRUE(l->getString() == "AD" || l->getString() == "Pulo" ||
                            l->getTTFConfig().fontFilePath == res->getFontName())
                    << l->getString();
            }
            return all;
        };
        auto shows = [](const std::vector<std::string>& all, const std::string& text) {
            return std::find(all.begin(), all.end(), text) != all.end();
        };
        HouseAds ads(options());
        start(ads);
        ads.showAds({{"AdmobType", "1"}, {"AdmobSizeEnum", "1"}}, 4);
        h.step();
        EXPECT_TRUE(shows(texts(), res->getString("house_ad_banner")));
        ads.hideAds({{"AdmobType", "1"}, {"AdmobSizeEnum", "1"}});
        ads.showAds({{"AdmobType", "2"}}, 4);
        h.step();
        EXPECT_TRUE(shows(texts(), res->getString("house_ad_shop")));
        h.tap(ads.closePoint());
        ads.showAds({{"AdmobType", "3"}}, 4);
        h.step();
        std::string endsIn = res->getString("house_ad_ends_in");
        // The placeholder is 9 characters long. A translation without it would make find() return
        // npos and replace() throw, so each language must keep it.
        endsIn.replace(endsIn.find("{seconds}"), 9, "3");
        EXPECT_TRUE(shows(texts(), res->getString("house_ad_reward")));
        EXPECT_TRUE(shows(texts(), endsIn));
        seconds(kVideoLength + 0.2f);
        EXPECT_TRUE(shows(texts(), res->getString("house_ad_thanks")));
        h.tap(ads.closePoint());
    }
    // UserData is shared by the whole process, so the loop's last language must not stay set for
    // later tests.
    UserData::getInstance()->setLang("");
}

TEST_F(HouseAdsSequence, PausingStopsTheVideoAndTheLoads) {
    HouseAds ads(options());
    start(ads);
    listener.take();
    ads.showAds({{"AdmobType", "3"}}, 4);
    h.step();
    // A negative amount is a command here: -1 pauses the ads and -2, further down, lets them go
    // on.
    ads.spendPoints(-1);
    seconds(kVideoLength * 3);
    EXPECT_TRUE(listener.take() == (Results{{1, "3:Shown"}}));
    // Nine seconds passed while paused, yet the video has lost less than a tenth of a second.
    EXPECT_GT(ads.videoRemaining(), kVideoLength - 0.1f);
    ads.spendPoints(-2);
    seconds(kVideoLength + 0.1f);
    // The reward comes without a close, because the video stays open until the player closes it.
    EXPECT_EQ(listener.take(), (Results{{3, "3:Rewarded"}}));
}

// No fill: each load says so, nothing can be shown, and the game keeps the mouse.
TEST_F(HouseAdsSequence, WithAdsOffNothingLoads) {
    setenv("PULO_ADS", "off", 1);
    // Read while the variable is set. It is removed right after, so later readers of the
    // environment get ads again, as the next check shows.
    HouseAdsOptions env = HouseAdsOptions::fromEnvironment();
    unsetenv("PULO_ADS");
    EXPECT_TRUE(HouseAdsOptions::fromEnvironment().fill);
    EXPECT_FALSE(env.fill);
    env.loadDelay = kLoadDelay;
    HouseAds ads(env);
    HouseVideoAds videos(env);
    start(ads);
    // A refused load has the same code 0 as a successful one, so a listener has to read the text
    // to tell them apart.
    EXPECT_EQ(listener.take(), (Results{{0, "1:Request Error: No ad to show."},
                                        {0, "2:Request Error: No ad to show."},
                                        {0, "3:Request Error: No ad to show."}}));
    ads.showAds({{"AdmobType", "1"}, {"AdmobSizeEnum", "1"}}, 4);
    ads.showAds({{"AdmobType", "3"}}, 4);
    seconds(1.f);
    EXPECT_FALSE(ads.isBannerVisible());
    EXPECT_FALSE(ads.isFullscreenShowing());
    EXPECT_TRUE(listener.results.empty());

    // This plugin reports nothing when its loads are refused. A show still gets its finish result,
    // with an error, so a caller waiting for the end of the video is answered.
    start(videos);
    EXPECT_TRUE(listener.results.empty());
    videos.showAds({{"PlacementID", "rewardedVideo"}}, 0);
    h.step();
    EXPECT_EQ(listener.take(), (Results{{2, "ERROR:rewardedVideo"}}));
    EXPECT_FALSE(videos.isFullscreenShowing());
    h.tap(engine::Vec2(100.f, 100.f));
    EXPECT_EQ(gameTouches, 1);
}

TEST_F(HouseAdsSequence, VideoNetworkReportsPlacementsAndFinishStates) {
    struct Case {
        const char* placement;
        float watch;
        Results after;
    };
    // Code 1 names the placement and code 2 puts the finish state in front of it: 0.5 seconds of
    // the 3 give SKIPPED, 3.2 give COMPLETED. There is no separate reward result, so the state has
    // to tell.
    const Case cases[] = {
        {"video", 0.5f, {{1, "video"}, {2, "SKIPPED:video"}}},
        {"video", kVideoLength + 0.2f, {{1, "video"}, {2, "COMPLETED:video"}}},
        {"rewardedVideo", 1.f, {{1, "rewardedVideo"}, {2, "SKIPPED:rewardedVideo"}}},
        {"rewardedVideo", kVideoLength + 0.2f, {{1, "rewardedVideo"}, {2, "COMPLETED:rewardedVideo"}}},
    };
    HouseVideoAds videos(options());
    videos.setAdsListener(&listener);  // this provider listens first, then configures
    videos.configDeveloperInfo({{"GameID", "1"}});
    seconds(kLoadDelay + 0.1f);
    EXPECT_EQ(listener.take(), (Results{{0, "video"}, {0, "rewardedVideo"}}));
    for (const Case& c : cases) {
        // Placements appear twice in the table, so the trace adds the watch time.
        SCOPED_TRACE(std::string(c.placement) + " " + std::to_string(c.watch));
        ASSERT_TRUE(videos.isReady(c.placement));
        videos.showAds({{"PlacementID", c.placement}}, 0);
        EXPECT_FALSE(videos.isReady(c.placement));
        h.step();
        seconds(c.watch);
        h.tap(videos.closePoint());
        EXPECT_EQ(listener.take(), c.after);
        seconds(kLoadDelay + 0.1f);
        // Just the placement that was shown loads again.
        EXPECT_EQ(listener.take(), (Results{{0, c.placement}}));
    }
    // Not ready, unknown, or while another is open: the show still finishes, with an error.
    videos.showAds({{"PlacementID", "video"}}, 0);
    h.step();
    listener.take();
    videos.showAds({{"PlacementID", "rewardedVideo"}}, 0);
    videos.showAds({{"PlacementID", "video"}}, 0);
    videos.showAds({{"PlacementID", "other"}}, 0);
    h.step();
    // The refused shows are answered in the order they were made, and without a code 1.
    EXPECT_EQ(listener.take(), (Results{{2, "ERROR:rewardedVideo"}, {2, "ERROR:video"}, {2, "ERROR:other"}}));
    // A refused show does not use up the loaded video.
    EXPECT_TRUE(videos.isReady("rewardedVideo"));
    h.tap(videos.adPoint());
    EXPECT_EQ(listener.take(), (Results{{1000, "video"}}));
}

// The two plugins share the space above the game: a video of either covers the other's banner,
// whichever plugin came first.
TEST_F(HouseAdsSequence, AnOpenAdCoversEveryBanner) {
    // The video plugin is created first, so the banner joins the shared node later. Creation order
    // alone would put it on top.
    HouseVideoAds videos(options());
    start(videos);
    HouseAds ads(options());
    start(ads);
    ads.showAds({{"AdmobType", "1"}, {"AdmobSizeEnum", "1"}}, 4);
    const engine::Vec2 banner = ads.bannerPoint();
    videos.showAds({{"PlacementID", "video"}}, 0);
    h.step();
    listener.take();
    h.tap(banner);
    // The tap lands on the video's screen: no click for the banner and no touch for the game.
    EXPECT_TRUE(listener.results.empty());
    EXPECT_EQ(gameTouches, 0);

    std::vector<std::string> order;
    for (engine::Node* n : h.director()->getNotificationNode()->getChildren()) order.push_back(n->getName());
    auto at = [&](const char* name) { return std::find(order.begin(), order.end(), name) - order.begin(); };
    // The earlier child lies beneath, so the banner must come before the screen.
    EXPECT_LT(at("houseAds.banner"), at("houseAds.screen"));

    h.tap(videos.closePoint());
    listener.take();
    // The banner was covered and not removed, so it takes clicks again once the video is closed.
    h.tap(banner);
    EXPECT_EQ(listener.take(), (Results{{1000, "1:Clicked"}}));
}

// While the game pauses rendering, the desktop loop still draws the frames an ad needs.
TEST_F(HouseAdsSequence, AnOpenVideoAsksForFrames) {
    HouseAds ads(options());
    start(ads);
    // Requests are shared by all plugins, and each call takes one. Leftovers are used up first so
    // that the check below sees just this video's.
    while (HouseAds::takeFrameRequest()) {
    }
    ads.showAds({{"AdmobType", "3"}}, 4);
    h.stepMainLoopOnly(10);
    EXPECT_TRUE(HouseAds::takeFrameRequest());
    h.tap(ads.closePoint());
    h.stepMainLoopOnly(10);
    // After the close exactly two requests remain, so the loop draws two more frames without the
    // ad and then stops.
    EXPECT_TRUE(HouseAds::takeFrameRequest());
    EXPECT_TRUE(HouseAds::takeFrameRequest());
    EXPECT_FALSE(HouseAds::takeFrameRequest());
}

// A plugin unloaded while its ad is on screen takes the ad with it; the frames go on.
TEST_F(HouseAdsSequence, UnloadingAPluginWithAnAdOpenLeavesNothingBehind) {
    auto ads = std::make_unique<HouseAds>(options());
    start(*ads);
    ads->showAds({{"AdmobType", "2"}}, 4);
    // Opens a banner as well, so both kinds are on screen when the plugin is destroyed.
    ads->showAds({{"AdmobType", "1"}}, 4);
    h.step();
    listener.take();
    ads.reset();
    h.step(5);
    // Close to where the banner's centre was, 202.5 by 43 on this screen, so the tap would be
    // caught if something had been left behind.
    h.tap(engine::Vec2(200.f, 40.f));
    EXPECT_EQ(gameTouches, 1);
    EXPECT_EQ(h.findByName("houseAds.screen", h.director()->getNotificationNode()), nullptr);
    EXPECT_TRUE(listener.results.empty());
}

// A plugin may outlive the director (the plugin manager lives to the process's end).
TEST(HouseAds, OutlivesItsDirector) {
    Listener listener;
    auto ads = std::make_unique<HouseAds>(options());
    {
        Harness h;
        ads->setAdsListener(&listener);
        ads->configDeveloperInfo({});
        ads->showAds({{"AdmobType", "1"}}, 4);
        // 70 frames, enough for the 60 of the load delay.
        h.step(70);
        EXPECT_TRUE(ads->isBannerVisible());
    }
    // With the harness gone the plugin must not ask the director for positions, and answers with
    // zero. Destroying it on the next line has to work without one too.
    EXPECT_EQ(ads->bannerPoint(), engine::Vec2::kZero);
    ads.reset();
}

TEST(HouseAds, RegisteredWithTheOtherDesktopPlugins) {
    testing_support::TempDir dir;
    desktop::registerDesktopPlugins(dir.path());
    auto* pm = platform::PluginManager::getInstance();
    // The casts show that each name gives the expected class and not merely some plugin.
    EXPECT_NE(dynamic_cast<HouseAds*>(pm->loadPlugin("GooglePlayAds")), nullptr);
    EXPECT_NE(dynamic_cast<HouseVideoAds*>(pm->loadPlugin("UnityAds")), nullptr);
    EXPECT_NE(dynamic_cast<platform::ProtocolAnalytics*>(pm->loadPlugin("GoogleAnalyticsPlugin")), nullptr);

    // A test's own options: no fill here.
    desktop::registerHouseAds(options(false));
    // Unloaded first, so that the next load builds a plugin with the options registered just above
    // instead of returning the one already loaded.
    pm->unloadPlugin("GooglePlayAds");
    auto* ads = dynamic_cast<HouseAds*>(pm->loadPlugin("GooglePlayAds"));
    ASSERT_NE(ads, nullptr);
    Harness h;
    Listener listener;
    ads->setAdsListener(&listener);
    ads->configDeveloperInfo({});
    // 62 frames, two more than the load delay.
    h.step(static_cast<int>(kLoadDelay * 60) + 2);
    // Three results came although nothing loaded: each kind reported its refusal.
    EXPECT_EQ(listener.results.size(), 3u);
    for (int kind = 1; kind <= 3; ++kind) EXPECT_FALSE(ads->isLoaded(kind));
    // The plugin stays with the manager after the test, while the listener is a local, so it must
    // be detached here.
    ads->setAdsListener(nullptr);
}

// The ads are drawn over the game: the banner in the strip at the bottom, a video over all of it.
TEST(HouseAdsPixel, BannerAndVideoAreDrawnOverTheGame) {
    constexpr int kWidth = 360, kHeight = 640;  // half the design size
    testing_support::OffscreenGL gl(kWidth, kHeight);
    PULO_REQUIRE_GL(gl);
    engine::FileUtils::getInstance()->setAssetRoot(PULO_ASSET_DIR);
    Harness h(engine::Size(kWidth, kHeight), engine::Size(720, 1280));
    auto* scene = engine::Scene::create();
    // A white background, so a pixel that no ad touches reads 255 in each channel.
    scene->addChild(engine::LayerColor::create(engine::Color4B(255, 255, 255, 255), 720, 1280));
    ASSERT_TRUE(h.runScene(scene));
    HouseAds ads(options());
    ads.configDeveloperInfo({});
    ads.showAds({{"AdmobType", "1"}, {"AdmobSizeEnum", "1"}}, 4);
    h.step(static_cast<int>(kLoadDelay * 60) + 5);

    std::vector<unsigned char> rgba;
    int w = 0, h2 = 0;
    // Halves the design coordinates and flips y, since the rows in rgba start at the top: (100,
    // 40) becomes column 50, row 640 - 1 - 20 = 619. Needs a frame read into rgba beforehand.
    auto pixel = [&](float x, float y) {  // design coordinates from the bottom-left
        const int px = static_cast<int>(x / 2), py = kHeight - 1 - static_cast<int>(y / 2);
        const unsigned char* p = &rgba[(static_cast<size_t>(py) * kWidth + px) * 4];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    ASSERT_TRUE(testing_support::readFrame(rgba, w, h2));
    EXPECT_EQ(pixel(100, 40), (std::vector<int>{44, 98, 160}));
    EXPECT_EQ(pixel(100, 100), (std::vector<int>{255, 255, 255}));  // above the banner
    // The banner does not span the full width, so the game stays visible at the side.
    EXPECT_EQ(pixel(5, 40), (std::vector<int>{255, 255, 255}));     // beside it

    ads.showAds({{"AdmobType", "3"}}, 4);
    h.step(2);
    // The frame has to be read again, as rgba still holds the picture from before the video.
    ASSERT_TRUE(testing_support::readFrame(rgba, w, h2));
    EXPECT_EQ(pixel(100, 640), (std::vector<int>{52, 120, 96}));  // the ad's picture
    const engine::Vec2 close = ads.closePoint();
    EXPECT_EQ(pixel(close.x - 30, close.y - 30), (std::vector<int>{235, 235, 235}));
    auto dim = pixel(10, 640);  // the game shows through, darkened
    // White under the video's shade drops from 255 to below 40, less than a sixth of its
    // brightness.
    EXPECT_LT(dim[0], 40);
}
