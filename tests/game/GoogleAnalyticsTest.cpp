/*
 * Exercises the analytics singleton with and without a usable platform plugin. When there is none,
 * the captured log is the evidence: one line reports the missing plugin and each call then leaves
 * a line of its own. When the fake is installed, the same calls must reach its record in order,
 * with their arguments intact, and the log stays empty. Each test settles the plugin and starts
 * the log capture before it asks for the singleton, so that the lookup and the session start fall
 * inside what it observes.
 */
#include <gtest/gtest.h>

#include "BuildSettings.h"
#include "Classes/GoogleAnalytics.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakePlugins.h"

using testing_support::CapturedLog;
using testing_support::FakeAnalytics;

TEST(GoogleAnalyticsWithoutPlugin, EveryCallWritesItsLogLine) {
    CapturedLog log;
    GoogleAnalytics* ga = GoogleAnalytics::getInstance();
    ga->setScreenName("/shop");
    ga->logEvent("plain");
    ga->logEvent("with", {{"k", "v"}});
    ga->logError("id7", "bad thing");
    ga->logTimedEventBegin("t1");
    ga->logTimedEventEnd("t1");
    // Comparing the whole vector also fixes the order and rules out extra lines. The screen name
    // arrives as an ordinary event with a prefix, and the parameters of "with" do not show up in
    // its line.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "cannot create GoogleAnalytics plugin!",
                               "GA.logEvent: SetScreenName:/shop",
                               "GA.logEvent: plain",
                               "GA.logEvent: with",
                               "GA.logError: id7 bad thing",
                               "GA.logTimedEventBegin: t1",
                               "GA.logTimedEventEnd: t1",
                           }));
}

// However the plugin is missing, its absence is one line.
struct MissingPluginCase {
    // Doubles as the suffix of the generated test name, so it must be unique and made of letters,
    // digits or underscores.
    const char* name;
    void (*install)(const std::string& name);  // null: no plugin of that name at all
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as the raw bytes of its pointers.
void PrintTo(const MissingPluginCase& c, std::ostream* os) {
    *os << c.name;
}

class GoogleAnalyticsMissingPlugin : public ::testing::TestWithParam<MissingPluginCase> {};

TEST_P(GoogleAnalyticsMissingPlugin, IsLoggedOnceAndEventsStillLog) {
    if (GetParam().install) GetParam().install("GoogleAnalyticsPlugin");
    CapturedLog log;
    GoogleAnalytics::getInstance()->logEvent("x");
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"cannot create GoogleAnalytics plugin!", "GA.logEvent: x"}));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, GoogleAnalyticsMissingPlugin,
    ::testing::Values(MissingPluginCase{"NotThere", nullptr},
                      MissingPluginCase{"LoadsAsNull", &testing_support::installNullPlugin},
                      MissingPluginCase{"OfAnotherKind", &testing_support::installOtherPlugin}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GoogleAnalyticsWithPlugin, ForwardsEachCallUnchanged) {
    testing_support::installFakeAnalytics();
    CapturedLog log;
    GoogleAnalytics* ga = GoogleAnalytics::getInstance();
    auto* fake = testing_support::loadFake<FakeAnalytics>("GoogleAnalyticsPlugin");
    ASSERT_NE(fake, nullptr);
    EXPECT_EQ(fake->sessionCount, 1);
    EXPECT_EQ(fake->sessionId, PULO_ANALYTICS_ID);

    ga->logEvent("plain");
    ga->logEvent("empty", {});
    ga->logEvent("Clear:pkg/10a", {{"time", "61000"}, {"lang", "en"}});
    ga->setScreenName("/title");
    ga->logError("e", "m");
    ga->logTimedEventBegin("b");
    ga->logTimedEventEnd("b");
    GoogleAnalytics::getInstance();  // no second session
    EXPECT_EQ(fake->sessionCount, 1);

    const auto& c = fake->calls;
    // Seven calls were forwarded, at indexes 1 to 7, after the one entry recorded at index 0. The
    // check is fatal because the lines below index up to c[7].
    ASSERT_EQ(c.size(), 8u);
    EXPECT_EQ(c[1].op, "logEvent");
    EXPECT_FALSE(c[1].hasParams);
    EXPECT_EQ(c[2].name, "empty");
    EXPECT_TRUE(c[2].hasParams);  // an empty map stays a map
    EXPECT_TRUE(c[2].params.empty());
    EXPECT_EQ(c[3].params, (platform::LogEventParamMap{{"lang", "en"}, {"time", "61000"}}));
    EXPECT_EQ(c[4].name, "SetScreenName:/title");
    EXPECT_FALSE(c[4].hasParams);
    EXPECT_EQ(c[5].op, "logError");
    EXPECT_EQ(c[5].name, "e");
    EXPECT_EQ(c[5].message, "m");
    EXPECT_EQ(c[6].op, "logTimedEventBegin");
    EXPECT_EQ(c[7].op, "logTimedEventEnd");
    EXPECT_TRUE(log.lines().empty());  // nothing is logged with the plugin
}
