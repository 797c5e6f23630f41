/*
 * Checks how plugins are found by name, and that the fake ads plugin records calls and delivers
 * results as told. Both tests first install fakes under plugin names and then load them through
 * the manager. The second also sends results by hand, including sequences a real ad would hardly
 * produce.
 */
#include <gtest/gtest.h>

#include "platform/PluginManager.h"
#include "tests/support/FakePlugins.h"

using platform::PluginManager;
using namespace testing_support;

TEST(PluginManager, LoadsByNameOrGivesNull) {
    installFakeAds("GooglePlayAds");
    // A name that is registered but yields no plugin must look the same to callers as a name
    // nobody registered.
    installNullPlugin("UnityAds");
    installOtherPlugin("GoogleAnalyticsPlugin");
    auto* pm = PluginManager::getInstance();
    auto* ads = dynamic_cast<platform::ProtocolAds*>(pm->loadPlugin("GooglePlayAds"));
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(ads->getPluginName(), "GooglePlayAds");
    // Loading again returns the same object, so state set on a plugin is kept between loads.
    EXPECT_EQ(pm->loadPlugin("GooglePlayAds"), ads);
    EXPECT_EQ(pm->loadPlugin("UnityAds"), nullptr);
    EXPECT_EQ(pm->loadPlugin("Unknown"), nullptr);
    auto* other = pm->loadPlugin("GoogleAnalyticsPlugin");
    ASSERT_NE(other, nullptr);
    // The plugin exists but implements neither protocol, so callers have to check the cast as well
    // as the load.
    EXPECT_EQ(dynamic_cast<platform::ProtocolAnalytics*>(other), nullptr);
    EXPECT_EQ(dynamic_cast<platform::ProtocolAds*>(other), nullptr);
}

namespace {

struct RecordingListener : platform::AdsListener {
    void onAdsResult(int code, const char* msg) override { results.emplace_back(code, msg); }
    std::vector<std::pair<int, std::string>> results;
};

}  // namespace

TEST(FakeAds, RecordsCallsAndFiresResultsInAnyOrder) {
    installFakeAds("GooglePlayAds");
    auto* ads = loadFake<FakeAds>("GooglePlayAds");
    ASSERT_NE(ads, nullptr);
    RecordingListener listener;
    // Without a listener the result is dropped, not kept for later: it is absent from the results
    // checked at the end.
    ads->fire(0, "ignored: no listener yet");
    ads->setAdsListener(&listener);
    ads->configDeveloperInfo({{"AdmobID", "a"}});
    ads->showAds({{"AdmobType", "2"}}, 4);
    ads->spendPoints(-1);
    ads->hideAds({{"AdmobType", "1"}});
    ads->fire(platform::AdsListener::DISMISSED, "2");  // a close without a show
    ads->fire(platform::AdsListener::REWARDED, "3");
    ads->fire(platform::AdsListener::REWARDED, "3");  // duplicate
    // The list form delivers its entries in the order given. Duplicates, late rewards and unknown
    // codes pass through unfiltered, so coping with them is left to the listener.
    ads->fire({{platform::AdsListener::DISMISSED, "3"},
               {platform::AdsListener::DISMISSED, "3"},  // a second close
               {platform::AdsListener::REWARDED, "3"},   // the reward after the close
               {42, ""}});                               // a code nobody knows
    std::vector<std::string> ops;
    for (auto& c : ads->calls) ops.push_back(c.op);
    EXPECT_EQ(ops, (std::vector<std::string>{"setAdsListener", "configDeveloperInfo", "showAds",
                                             "spendPoints", "hideAds"}));
    // The number is the second argument of showAds at index 2, and the points at index 3.
    EXPECT_EQ(ads->calls[2].number, 4);
    EXPECT_EQ(ads->calls[3].number, -1);
    EXPECT_EQ(listener.results, (std::vector<std::pair<int, std::string>>{
                                    {2, "2"}, {3, "3"}, {3, "3"}, {2, "3"}, {2, "3"}, {3, "3"}, {42, ""}}));
}
