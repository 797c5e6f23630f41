/*
 * Checks the desktop answers to the calls the game makes to its Java side. The fixture installs a
 * platform configuration, after which calls through JavaSide or JavaStaticMethod reach the desktop
 * handlers; results show up as return values, captured log lines or files in a temporary
 * directory. The analytics tests build their object directly on a directory and read back the JSON
 * lines it wrote.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <fstream>
#include <sstream>

#include "desktop/DesktopAnalytics.h"
#include "desktop/DesktopPlatform.h"
#include "platform/JavaSide.h"
#include "platform/JniHelper.h"
#include "platform/PluginManager.h"
#include "platform/ProtocolAds.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempDir.h"

using platform::JavaSide;

namespace {

std::string readFile(const std::string& path) {
    // A file that cannot be opened reads as an empty string, just like an empty file.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    // A final newline adds no empty entry, so the size is the number of records written.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class DesktopJavaTest : public ::testing::Test {
protected:
    void SetUp() override {
        desktop::PlatformConfig config;
        // File names are appended directly to this path throughout the tests.
        config.writableDir = dir.path();
        config.launchLink = "pulo://play/abc";
        config.windowSize = [](int* w, int* h) {
            *w = 405;
            *h = 720;
        };
        desktop::installPlatform(config);
    }
    // The registry is reached through static calls and would otherwise carry one test's handlers
    // into the next.
    void TearDown() override { platform::JniHelper::clearRegistry(); }

    testing_support::TempDir dir;
};

}  // namespace

TEST_F(DesktopJavaTest, DeviceQueries) {
    EXPECT_EQ(JavaSide::getManufacturer(), "desktop");
    EXPECT_EQ(JavaSide::getModel(), "desktop");
    // Both screen sizes come from the configured windowSize callback.
    EXPECT_EQ(JavaSide::getScreenRealWidth(), 405);
    EXPECT_EQ(JavaSide::getScreenRealHeight(), 720);
    EXPECT_FALSE(JavaSide::isAppInstalled("com.corvu.fendal"));
    EXPECT_FALSE(JavaSide::openFacebookPage());
}

// The 64-bit duration is printed with its own length modifier, whatever its size.
TEST_F(DesktopJavaTest, VibrateLogsTheWholeDuration) {
    testing_support::CapturedLog log;
    JavaSide::vibrate(10);
    // 2^40 has all of its low 32 bits clear, so a duration cut to 32 bits would print 0.
    JavaSide::vibrate(int64_t{1} << 40);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"vibrate: 10 ms", "vibrate: 1099511627776 ms"}));
}

TEST_F(DesktopJavaTest, LaunchLinkIsHeldUntilCleared) {
    EXPECT_EQ(JavaSide::getUrlScheme(), "pulo://play/abc");
    // Reading does not consume the link; setting an empty one clears it.
    EXPECT_EQ(JavaSide::getUrlScheme(), "pulo://play/abc");
    JavaSide::setUrlScheme("");
    EXPECT_EQ(JavaSide::getUrlScheme(), "");
    JavaSide::setUrlScheme("pulo://other");
    EXPECT_EQ(JavaSide::getUrlScheme(), "pulo://other");
}

TEST_F(DesktopJavaTest, RenderModeSwitchesTheLoop) {
    std::vector<bool> seen;
    // The listener holds a reference to the local vector, so it has to be removed before the test
    // returns.
    desktop::DesktopJava::setRenderModeListener([&](bool paused) { seen.push_back(paused); });
    EXPECT_FALSE(desktop::DesktopJava::renderPaused());
    JavaSide::findSetRenderMode()(1);
    EXPECT_TRUE(desktop::DesktopJava::renderPaused());
    JavaSide::findSetRenderMode()(0);
    EXPECT_FALSE(desktop::DesktopJava::renderPaused());
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    desktop::DesktopJava::setRenderModeListener(nullptr);
}

// The helper lets a 32-bit value stand for a long, as JNI does; the desktop side takes it too.
TEST_F(DesktopJavaTest, LongArgumentsMayComeAs32BitValues) {
    testing_support::CapturedLog log;
    // "(J)V" is the JNI signature of a method taking one long and returning nothing.
    platform::JavaStaticMethod setRenderMode(JavaSide::activityClass(), "setRenderMode", "(J)V");
    setRenderMode.callVoid({int32_t{1}});
    EXPECT_TRUE(desktop::DesktopJava::renderPaused());
    setRenderMode.callVoid({int32_t{0}});
    EXPECT_FALSE(desktop::DesktopJava::renderPaused());
    platform::JavaStaticMethod(JavaSide::utilsClass(), "vibrate", "(J)V").callVoid({int32_t{3}});
    EXPECT_EQ(log.lines(), std::vector<std::string>{"vibrate: 3 ms"});
}

TEST_F(DesktopJavaTest, ShareImgCopiesThePictureWithItsCaption) {
    std::string image = dir.path() + "result.png";
    // 8 signature bytes plus the 5 of "-data". The temporary stream closes at the end of the
    // statement, so the file is complete before it is shared.
    std::ofstream(image, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n-data", 13);
    testing_support::CapturedLog log;
    JavaSide::shareImg(image, "I solved it");
    std::string shared = desktop::DesktopJava::sharedDir() + "result.png";
    EXPECT_EQ(readFile(shared), readFile(image));
    // The caption goes into a text file beside the picture, with a newline added.
    EXPECT_EQ(readFile(shared + ".txt"), "I solved it\n");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find(shared), std::string::npos);
}

TEST_F(DesktopJavaTest, ShareImgOfAMissingFileOnlyLogs) {
    testing_support::CapturedLog log;
    JavaSide::shareImg(dir.path() + "missing.png", "x");
    ASSERT_EQ(log.lines().size(), 1u);
    // rfind with position 0 can match only at the start, which makes this a prefix check.
    EXPECT_EQ(log.lines()[0].rfind("shareImg: cannot copy", 0), 0u);
}

TEST_F(DesktopJavaTest, TheAnalyticsPluginIsLoadedOnce) {
    auto* pm = platform::PluginManager::getInstance();
    // The cast gives null both for a plugin that did not load and for one that is not an analytics
    // plugin.
    auto* analytics = dynamic_cast<platform::ProtocolAnalytics*>(pm->loadPlugin("GoogleAnalyticsPlugin"));
    ASSERT_NE(analytics, nullptr);
    EXPECT_EQ(pm->loadPlugin("GoogleAnalyticsPlugin"), analytics);  // loaded once
}

TEST(DesktopAnalytics, AppendsOneJsonLinePerCall) {
    testing_support::TempDir dir;
    {
        // The inner scope destroys this object before a second one opens the same directory, as on
        // a restart.
        desktop::DesktopAnalytics a(dir.path());
        a.startSession("UA-1");
        a.logEvent("plain");
        a.logEvent("empty", {});
        // The quotes and the newline must be escaped: a raw newline would split the record and
        // break both the line count and the parsing.
        a.logEvent("Clear:pkg/10a", {{"time", "1234"}, {"lang", "\"ko\"\n"}});
        a.logError("e1", "went wrong");
        a.logTimedEventBegin("t");
        a.logTimedEventEnd("t");
    }
    desktop::DesktopAnalytics again(dir.path());
    again.logEvent("after restart");

    auto lines = readLines(dir.path() + "analytics.jsonl");
    // Seven calls before the restart and one after it, so the second object must append rather
    // than truncate.
    ASSERT_EQ(lines.size(), 8u);
    std::vector<rapidjson::Document> docs(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        docs[i].Parse(lines[i].c_str());
        ASSERT_FALSE(docs[i].HasParseError()) << lines[i];
        ASSERT_TRUE(docs[i].IsObject());
        EXPECT_TRUE(docs[i]["time"].IsInt64());
    }
    EXPECT_STREQ(docs[0]["call"].GetString(), "startSession");
    EXPECT_STREQ(docs[0]["id"].GetString(), "UA-1");
    EXPECT_STREQ(docs[1]["name"].GetString(), "plain");
    // A call without parameters has no "params" member, while an empty map is written as an empty
    // object.
    EXPECT_FALSE(docs[1].HasMember("params"));
    ASSERT_TRUE(docs[2].HasMember("params"));
    EXPECT_TRUE(docs[2]["params"].IsObject());
    EXPECT_EQ(docs[2]["params"].MemberCount(), 0u);
    // This "time" is the caller's string inside params, separate from the integer time stamp at
    // the top level.
    EXPECT_STREQ(docs[3]["params"]["time"].GetString(), "1234");
    EXPECT_STREQ(docs[3]["params"]["lang"].GetString(), "\"ko\"\n");
    EXPECT_STREQ(docs[4]["call"].GetString(), "logError");
    EXPECT_STREQ(docs[4]["id"].GetString(), "e1");
    EXPECT_STREQ(docs[4]["message"].GetString(), "went wrong");
    EXPECT_STREQ(docs[5]["call"].GetString(), "logTimedEventBegin");
    EXPECT_STREQ(docs[6]["call"].GetString(), "logTimedEventEnd");
    EXPECT_STREQ(docs[7]["name"].GetString(), "after restart");
}

TEST(DesktopAnalytics, UnwritableDirectoryOnlyLogs) {
    testing_support::CapturedLog log;
    // The file cannot be opened here; later events must neither crash nor throw.
    desktop::DesktopAnalytics a("/nonexistent-dir/");
    a.logEvent("x");
    EXPECT_TRUE(log.contains("analytics: cannot open /nonexistent-dir/analytics.jsonl"));
}
