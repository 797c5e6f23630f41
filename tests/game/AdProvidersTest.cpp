// The two ad providers over recording plugins that fire results in any order: loaded flags per
// kind, the rewarded video's one-shot callback, its time-out, the banner, clicks and the video
// provider's dismissal event.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "BuildSettings.h"
#include "Classes/AppDelegate.h"
#include "Classes/GoogleAnalytics.h"
#include "Classes/GooglePlayAds.h"
#include "Classes/MessageQueue.h"
#include "Classes/ResultPopup.h"
#include "Classes/UnityAds.h"
#include "Classes/UserData.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "platform/PluginManager.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakePlugins.h"
#include "tests/support/Harness.h"
#include "tests/support/TempDir.h"

using testing_support::FakeAds;
using testing_support::FakeAnalytics;
using Results = std::vector<FakeAds::Result>;

namespace {

// The fakes record each call made to them and let a test fire plugin results by hand. A result is
// a code and a message, and the providers under test turn those into flags, callbacks, log events
// and engine events.
class AdProviders : public ::testing::Test {
protected:
    // The fakes have to be installed before any provider is created, because a provider loads its
    // plugin on creation. The providers themselves are left to admob() and unity(), so a test can
    // write ads.json first.
    void SetUp() override {
        testing_support::installFakeAds("GooglePlayAds");
        testing_support::installFakeAds("UnityAds");
        testing_support::installFakeAnalytics();
        MessageQueue::getInstance();
        analytics = testing_support::loadFake<FakeAnalytics>("GoogleAnalyticsPlugin");
        GoogleAnalytics::getInstance();
    }
    // Creates the provider on the first call, then fetches the plugin it uses. Later calls give
    // the same pair, so tests call this freely and the plugin's recorded calls keep growing.
    GooglePlayAds* admob() {
        GooglePlayAds* ads = GooglePlayAds::getInstance();
        admobPlugin = testing_support::loadFake<FakeAds>("GooglePlayAds");
        return ads;
    }
    // Works like admob(), for the video provider.
    UnityAds* unity() {
        UnityAds* ads = UnityAds::getInstance();
        unityPlugin = testing_support::loadFake<FakeAds>("UnityAds");
        return ads;
    }
    // Shows a rewarded video whose callback records its results.
    void showRewarded() {
        // Set before showAds, since the provider has to know who is waiting when results arrive.
        // It notes the thread too, for the tests that require the engine thread.
        admob()->rewardedCallback = [this](bool rewarded) {
            outcomes.push_back(rewarded);
            threads.push_back(std::this_thread::get_id());
        };
        admob()->showAds(AdsInterface::REWARDED);
    }
    // Returns copies in the order they were logged, so index 1 is the second event of that name.
    std::vector<FakeAnalytics::Call> events(const std::string& name) const {
        std::vector<FakeAnalytics::Call> found;
        for (const auto& c : analytics->calls)
            if (c.name == name) found.push_back(c);
        return found;
    }

    testing_support::CapturedLog log;
    testing_support::TempDir dir;
    engine::test::Harness harness;
    FakeAnalytics* analytics = nullptr;
    // Null until admob() has run, and likewise unityPlugin until unity() has; firing before that
    // would dereference null.
    FakeAds* admobPlugin = nullptr;
    FakeAds* unityPlugin = nullptr;
    // One entry per run of the rewarded callback, in step with threads, so the length tells how
    // often it ran.
    std::vector<bool> outcomes;
    std::vector<std::thread::id> threads;
};

TEST_F(AdProviders, TheListenerIsSetBeforeConfiguringAndOnlyPlainIdsFromTheFileAreTaken) {
    // Written before admob() and unity() because the ids are passed on when a provider is created.
    // The fullscreen id holds a quote, a semicolon and a space and must be refused; the rewarded
    // id is absent. Both then fall back to the built-in ids.
    std::ofstream(dir.file("ads.json")) << R"({"android": {
        "banner": {"admob_unit_id": "ca-app-pub-1/banner"},
        "fullscreen": {"admob_unit_id": "ca-app-pub-1/full\"; drop", "unityads_game_id": "1234567"}}})";
    admob();
    unity();
    // Results may come as soon as a plugin is configured, so the listener has to be in place
    // first.
    for (FakeAds* plugin : {admobPlugin, unityPlugin}) {
        ASSERT_EQ(2u, plugin->calls.size());
        EXPECT_EQ("setAdsListener", plugin->calls[0].op);
        EXPECT_EQ("configDeveloperInfo", plugin->calls[1].op);
    }
    EXPECT_EQ(static_cast<platform::AdsListener*>(admob()), admobPlugin->calls[0].listener);
    const auto& info = admobPlugin->calls[1].info;
    EXPECT_EQ("ca-app-pub-1/banner", info.at("AdmobID"));
    EXPECT_EQ(PULO_ADMOB_FULLSCREEN_ID, info.at("FullScreenID"));  // refused
    EXPECT_EQ(PULO_ADMOB_REWARDED_ID, info.at("RewardedID"));
    EXPECT_TRUE(log.contains("ads.json: FullScreenID refused"));
    EXPECT_EQ("1234567", unityPlugin->calls[1].info.at("GameID"));
}

TEST_F(AdProviders, EachLoadSetsTheFlagOfItsKindAndOtherValuesAreNeverLoaded) {
    // Code 0 is a load result, and its message starts with the kind: '1' banner, '2' fullscreen,
    // anything else rewarded. A bare digit or "Loaded" sets the flag, a request error clears it.
    // In the third case "3:Loaded" sets the rewarded flag and the error after it clears it again.
    const struct {
        Results results;
        bool banner, fullscreen, rewarded;
    } cases[] = {
        {{{0, "1:Loaded"}}, true, false, false},
        {{{0, "2"}}, false, true, false},
        {{{0, "3:Loaded"}, {0, "3:Request Error: No ad to show."}}, false, false, false},
        {{{0, "9"}}, false, false, true},  // any other digit is the rewarded slot
        {{{0, ""}}, false, false, true},
        {{{0, "2"}, {1, "2"}, {2, "2"}, {7, "2"}}, false, true, false},  // showing does not use it up
    };
    GooglePlayAds* ads = admob();
    for (const auto& c : cases) {
        // A failed load for each kind clears the flags left by the previous case. Kind 0 falls
        // into the rewarded slot along with 3.
        for (int kind : {0, 1, 2, 3})
            admobPlugin->fire(0, std::to_string(kind) + "Request Error: No ad to show.");
        admobPlugin->fire(c.results);
        EXPECT_EQ(c.banner, ads->isAdsReceived(AdsInterface::BANNER)) << c.results[0].second;
        EXPECT_EQ(c.fullscreen, ads->isAdsReceived(AdsInterface::FULLSCREEN)) << c.results[0].second;
        EXPECT_EQ(c.rewarded, ads->isAdsReceived(AdsInterface::REWARDED)) << c.results[0].second;
    }
    EXPECT_TRUE(log.contains("AdMob 'rewarded' load: failed"));
    // All three flags are set first, so the false answers for types outside the range cannot come
    // from nothing being loaded.
    for (int kind : {1, 2, 3}) admobPlugin->fire(0, std::to_string(kind));
    for (int outside : {0, 4, -1, 1000})
        EXPECT_FALSE(ads->isAdsReceived(static_cast<AdsInterface::AdType>(outside))) << outside;
    // Asking for an ad uses up its flag, unlike the plugin's own shown result in the last case
    // above.
    ads->showAds(AdsInterface::FULLSCREEN);
    EXPECT_FALSE(ads->isAdsReceived(AdsInterface::FULLSCREEN));
    // An unknown type is shown as a rewarded ad: it goes out as AdmobType 3 and clears that flag,
    // while the banner's stays set.
    ads->showAds(static_cast<AdsInterface::AdType>(5));
    EXPECT_FALSE(ads->isAdsReceived(AdsInterface::REWARDED));
    EXPECT_EQ("3", admobPlugin->calls.back().info.at("AdmobType"));
    EXPECT_EQ(4, admobPlugin->calls.back().number);
    EXPECT_TRUE(ads->isAdsReceived(AdsInterface::BANNER));
}

TEST_F(AdProviders, TheRewardedCallbackRunsOnceAtTheNextFrameWithWhetherTheRewardCame) {
    // Code 1 is shown, 2 closed and 3 rewarded. The close does not settle the outcome at once but
    // leaves it to the next frame, so in {1, 2, 3} the reward arriving after the close still gives
    // true. Closes of other kinds and unknown codes change nothing.
    const struct {
        const char* name;
        Results results;
        std::vector<bool> outcomes;
    } cases[] = {
        {"closed before the reward", {{1, "3"}, {2, "3"}}, {false}},
        {"reward, then closed", {{1, "3"}, {3, "3"}, {2, "3"}}, {true}},
        {"reward in the frame after the close", {{1, "3"}, {2, "3"}, {3, "3"}}, {true}},
        {"two closes", {{1, "3"}, {3, "3"}, {2, "3"}, {2, "3"}}, {true}},
        {"closed without being shown", {{2, "3"}}, {false}},
        {"unknown codes and other kinds",
         {{1, "3"}, {42, "3"}, {2, "2"}, {2, "1"}, {1000, "3"}, {2, "3"}},
         {false}},
    };
    for (const auto& c : cases) {
        outcomes.clear();
        threads.clear();
        showRewarded();
        admobPlugin->fire(c.results);
        EXPECT_TRUE(outcomes.empty()) << c.name;  // never inside the plugin's call
        // The second frame would expose a callback that runs again.
        harness.step(2);
        EXPECT_EQ(c.outcomes, outcomes) << c.name;
        for (auto id : threads) EXPECT_EQ(std::this_thread::get_id(), id);
        // The callback is dropped after its run, which is what makes it one-shot.
        EXPECT_FALSE(admob()->rewardedCallback) << c.name;
        // A close with nobody waiting posts nothing.
        admobPlugin->fire(2, "3");
        harness.step(2);
        EXPECT_EQ(c.outcomes, outcomes) << c.name;
    }
    // A reward of an earlier video does not carry over to the next one.
    outcomes.clear();
    // The first video ends with true. The second is closed without a reward, so a reward flag that
    // was not reset would show as a second true.
    showRewarded();
    admobPlugin->fire({{1, "3"}, {3, "3"}, {2, "3"}});
    harness.step();
    showRewarded();
    admobPlugin->fire(2, "3");
    harness.step();
    EXPECT_EQ((std::vector<bool>{true, false}), outcomes);
}

TEST_F(AdProviders, AVideoThatIsNeverShownCountsAsClosedWithoutTheReward) {
    showRewarded();
    // The time-out is in seconds and turned into frames at 60 a second. Stopping 10 frames short
    // must give nothing; the 20 frames below end 10 past the limit and must give false.
    harness.step(static_cast<int>(GooglePlayAds::kShowTimeout * 60) - 10);
    EXPECT_TRUE(outcomes.empty());
    EXPECT_TRUE(admob()->isRewardedPending());
    harness.step(20);
    EXPECT_EQ(std::vector<bool>{false}, outcomes);
    EXPECT_FALSE(admob()->isRewardedPending());

    // Once shown, the close is awaited however long the video runs.
    outcomes.clear();
    // The shown result ends the time-out, so even three times its length leaves the callback
    // waiting for the close.
    showRewarded();
    admobPlugin->fire(1, "3");
    harness.step(static_cast<int>(GooglePlayAds::kShowTimeout * 60) * 3);
    EXPECT_TRUE(outcomes.empty());
    EXPECT_TRUE(admob()->isRewardedShowing());
    admobPlugin->fire({{3, "3"}, {2, "3"}});
    harness.step();
    EXPECT_EQ(std::vector<bool>{true}, outcomes);
}

TEST_F(AdProviders, TheBannerIsAskedForOnceUntilHiddenOrTheAppPaused) {
    GooglePlayAds* ads = admob();
    // Counts the recorded calls of one kind; the comparison adds 1 for each match.
    auto count = [this](const std::string& op) {
        int n = 0;
        for (const auto& c : admobPlugin->calls) n += c.op == op;
        return n;
    };
    ads->showBanner();
    // The banner is already asked for, so this second request must not reach the plugin.
    ads->showBanner();
    EXPECT_EQ(1, count("showAds"));
    EXPECT_EQ((std::map<std::string, std::string>{{"AdmobType", "1"}, {"AdmobSizeEnum", "1"}}),
              admobPlugin->calls.back().info);
    // Pausing also forgets that the banner was asked for, so showBanner after the resume calls the
    // plugin again and the count goes from 1 to 2.
    ads->onApplicationPaused(true);
    EXPECT_EQ(-1, admobPlugin->calls.back().number);
    ads->onApplicationPaused(false);
    EXPECT_EQ(-2, admobPlugin->calls.back().number);
    ads->showBanner();
    EXPECT_EQ(2, count("showAds"));
    ads->hideBanner();
    EXPECT_EQ("hideAds", admobPlugin->calls.back().op);
    // Hiding has the same effect, which makes this the third request.
    ads->showBanner();
    EXPECT_EQ(3, count("showAds"));
}

TEST_F(AdProviders, AClickIsLoggedWithItsKindAndTheBoardSide) {
    admob();
    // Code 1000 is a click. No game has been chosen yet, so the event carries the type alone.
    admobPlugin->fire(1000, "1");
    ASSERT_EQ(1u, events("AdMob:ClickBanner").size());
    EXPECT_EQ((platform::LogEventParamMap{{"type", "banner"}}), events("AdMob:ClickBanner")[0].params);
    // The board side is the first two characters of the key: "15_owl" gives "15".
    UserData::getInstance()->setCurrentPlayingGame("animals", "15_owl");
    admobPlugin->fire({{1000, "1"}, {1000, "2"}, {1000, "3"}});
    EXPECT_EQ((platform::LogEventParamMap{{"type", "banner"}, {"boardSize", "15"}}),
              events("AdMob:ClickBanner")[1].params);
    EXPECT_EQ((platform::LogEventParamMap{{"type", "fullscreen"}, {"boardSize", "15"}}),
              events("AdMob:ClickFullscreen")[0].params);
    EXPECT_EQ((platform::LogEventParamMap{{"type", "rewarded"}, {"boardSize", "15"}}),
              events("AdMob:ClickRewarded")[0].params);
    // A key shorter than the side's two digits adds nothing.
    UserData::getInstance()->setCurrentPlayingGame("animals", "1");
    // Filled beforehand to show that a key that is too short leaves an existing value alone
    // instead of overwriting or erasing it.
    std::map<std::string, std::string> params{{"boardSize", "20"}};
    UserData::getInstance()->makeBoardSizeparam(&params);
    EXPECT_EQ("20", params["boardSize"]);
}

TEST_F(AdProviders, VideosAreReadyByPlacementAndEveryOtherTypeIsTheRewardedOne) {
    UnityAds* ads = unity();
    // For this provider the message of a load result is the placement name. "x" matches neither
    // placement and must set no flag.
    unityPlugin->fire({{0, "video"}, {0, "x"}});
    EXPECT_TRUE(ads->isAdsReceived(AdsInterface::VIDEO));
    EXPECT_FALSE(ads->isAdsReceived(AdsInterface::REWARDED_VIDEO));
    unityPlugin->fire(0, "rewardedVideo");
    EXPECT_TRUE(ads->isAdsReceived(AdsInterface::REWARDED_VIDEO));
    // Both placements are ready here, yet other types answer false. The query is strict, whereas
    // showAds below sends unknown types to the rewarded placement.
    for (int outside : {0, 3, 4, -1})
        EXPECT_FALSE(ads->isAdsReceived(static_cast<AdsInterface::AdType>(outside)));
    ads->showAds(AdsInterface::VIDEO);
    EXPECT_FALSE(ads->isAdsReceived(AdsInterface::VIDEO));
    EXPECT_EQ("video", unityPlugin->calls.back().info.at("PlacementID"));
    EXPECT_EQ(0, unityPlugin->calls.back().number);
    for (int type : {2, 3, 7, 0}) {
        ads->showAds(static_cast<AdsInterface::AdType>(type));
        EXPECT_EQ("rewardedVideo", unityPlugin->calls.back().info.at("PlacementID")) << type;
    }
    EXPECT_FALSE(ads->isAdsReceived(AdsInterface::REWARDED_VIDEO));
}

TEST_F(AdProviders, EveryDismissalSendsTheEventAndKnownStatesAreLogged) {
    unity();
    int dismissed = 0;
    // Stands in for the popup that waits for the dismissal; each event raises the counter by one.
    harness.director()->getEventDispatcher()->addCustomEventListener(
        ResultPopup::kAdsDismissed, [&dismissed](engine::EventCustom*) { ++dismissed; });
    // The message is a state and a placement split at the first colon, so "ERROR:video:more" gives
    // the type "video:more". Without a colon the whole message serves as the type, as with
    // "SKIPPED". An unknown state or an empty message logs nothing.
    const struct {
        std::string message;
        const char* event;  // null: none
        std::string type;
    } cases[] = {
        {"COMPLETED:video", "UnityAds:Completed", "video"},
        {"SKIPPED:rewardedVideo", "UnityAds:Skipped", "rewardedVideo"},
        {"ERROR:video:more", "UnityAds:Error", "video:more"},
        {"SKIPPED", "UnityAds:Skipped", "SKIPPED"},
        {"NOPE:video", nullptr, ""},
        {"", nullptr, ""},
    };
    int expected = 0;
    for (const auto& c : cases) {
        // Cleared so that exactly one event can be demanded of this message alone.
        analytics->calls.clear();
        unityPlugin->fire(2, c.message);
        // The count must rise for unknown and empty messages too, otherwise whoever waits for the
        // dismissal would wait for good.
        EXPECT_EQ(++expected, dismissed) << c.message;
        if (c.event) {
            ASSERT_EQ(1u, analytics->calls.size()) << c.message;
            EXPECT_EQ(c.event, analytics->calls[0].name);
            EXPECT_EQ((platform::LogEventParamMap{{"type", c.type}}), analytics->calls[0].params);
        } else {
            EXPECT_TRUE(analytics->calls.empty()) << c.message;
        }
    }
    // A shown result is logged but is no dismissal, and the unknown code 99 does neither.
    unityPlugin->fire({{1, "video"}, {99, "x"}});
    EXPECT_EQ(expected, dismissed);
    ASSERT_EQ(1u, events("UnityAds:Shown").size());
    EXPECT_EQ((platform::LogEventParamMap{{"type", "video"}}), events("UnityAds:Shown")[0].params);
}

TEST(AdProvidersWithoutPlugins, NothingIsUsedAndARewardedVideoEndsUnrewarded) {
    // Covers two ways of having no usable plugin: the factory yields null, or it yields a plugin
    // of another kind. The providers log a failed assertion and must go on working without it.
    testing_support::installNullPlugin("GooglePlayAds");
    testing_support::installOtherPlugin("UnityAds");
    testing_support::CapturedLog log;
    testing_support::TempDir dir;
    engine::test::Harness harness;
    MessageQueue::getInstance();
    GooglePlayAds* ads = GooglePlayAds::getInstance();
    EXPECT_TRUE(log.contains("Assert failed: _admob != NULL"));
    UnityAds::getInstance();
    EXPECT_TRUE(log.contains("Assert failed: _unityAds != nullptr"));
    std::vector<bool> outcomes;
    ads->rewardedCallback = [&outcomes](bool rewarded) { outcomes.push_back(rewarded); };
    // With no plugin the caller still gets its answer, false, and still from a later frame, so
    // callers need no special case.
    ads->showAds(AdsInterface::REWARDED);
    ads->showBanner();
    ads->hideBanner();
    ads->onApplicationPaused(true);
    EXPECT_TRUE(outcomes.empty());
    harness.step(2);
    EXPECT_EQ(std::vector<bool>{false}, outcomes);
    int dismissed = 0;
    harness.director()->getEventDispatcher()->addCustomEventListener(
        ResultPopup::kAdsDismissed, [&dismissed](engine::EventCustom*) { ++dismissed; });
    // Nothing will be shown, so the dismissal is sent within the call itself, without a frame in
    // between.
    UnityAds::getInstance()->showAds(AdsInterface::VIDEO);
    EXPECT_EQ(1, dismissed);
}

TEST_F(AdProviders, ThreadsResultsFromAnotherThreadAreHandledOnTheEngineThread) {
    showRewarded();
    // The join makes sure all the results have been fired before the checks start, so the flag is
    // still false because the results are queued and not because they are late.
    std::thread([this] { admobPlugin->fire({{0, "2"}, {1, "3"}, {3, "3"}, {2, "3"}}); }).join();
    EXPECT_FALSE(admob()->isAdsReceived(AdsInterface::FULLSCREEN));
    // The queued results are handled during these frames in the order they were fired, so the
    // reward comes before the close and the outcome is true.
    harness.step(3);
    EXPECT_TRUE(admob()->isAdsReceived(AdsInterface::FULLSCREEN));
    EXPECT_EQ(std::vector<bool>{true}, outcomes);
    ASSERT_EQ(1u, threads.size());
    EXPECT_EQ(std::this_thread::get_id(), threads[0]);
}

}  // namespace

namespace {

TEST(AdProvidersAtLaunch, BothProvidersAreCreatedBeforeTheAnalyticsService) {
    // Static, so the factories can reach it without a capture and it outlives this test, since
    // they stay registered with the manager.
    static std::vector<std::string> loaded;
    auto* manager = platform::PluginManager::getInstance();
    // A factory notes its name when the plugin is created, so loaded ends up holding the order in
    // which the launch created them.
    for (const char* name : {"GooglePlayAds", "UnityAds"})
        manager->registerFactory(name, [name]() -> platform::PluginProtocol* {
            loaded.push_back(name);
            return new FakeAds();
        });
    manager->registerFactory("GoogleAnalyticsPlugin", []() -> platform::PluginProtocol* {
        loaded.push_back("GoogleAnalyticsPlugin");
        return new FakeAnalytics();
    });
    testing_support::TempDir dir;
    engine::test::Harness harness(engine::Size(1080, 1920), engine::Size::kZero);
    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_EQ((std::vector<std::string>{"GooglePlayAds", "UnityAds", "GoogleAnalyticsPlugin"}), loaded);
    // Each listens before it is configured.
    for (const char* name : {"GooglePlayAds", "UnityAds"}) {
        // The launch has already created this plugin, so its recorded calls include those made
        // during startup.
        FakeAds* plugin = testing_support::loadFake<FakeAds>(name);
        ASSERT_GE(plugin->calls.size(), 2u);
        EXPECT_EQ("setAdsListener", plugin->calls[0].op) << name;
        EXPECT_EQ("configDeveloperInfo", plugin->calls[1].op) << name;
    }
}

}  // namespace
