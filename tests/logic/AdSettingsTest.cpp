// The ad settings document.
#include <gtest/gtest.h>

#include <string>

#include "Classes/logic/AdSettings.h"
#include "tests/support/CapturedLog.h"

namespace {

// Parsing succeeds even though three values have the wrong type: each is skipped alone and its
// neighbours are still read. Nothing is converted, so the string "3" is no weight, the number 42
// no id, and 1.5 no whole number of seconds.
TEST(AdSettingsTest, EachKeyIsReadFromItsPathAndWrongTypesCountAsAbsent) {
    AdSettings s;
    ASSERT_TRUE(AdSettings::parse(R"({
        "android": {
            "fullscreen": {"admob": 2, "unityads_video": 0.5, "unityads_rewarded_video": "3",
                           "admob_unit_id": "ca-app/1", "unityads_game_id": 42},
            "banner": {"admob_unit_id": "ca-app/2"},
            "rewarded": {"min_size": 20, "interval_sec": 1.5}
        },
        "app_url": "http://pulo.example.net/x"
    })",
                                  s));
    // A whole number is accepted for a weight and stored as a float.
    EXPECT_EQ(2.0f, s.fullscreenAdmob.value());
    EXPECT_EQ(0.5f, s.fullscreenUnityadsVideo.value());
    EXPECT_FALSE(s.fullscreenUnityadsRewardedVideo);  // a string
    EXPECT_EQ("ca-app/1", s.fullscreenAdmobUnitId.value());
    EXPECT_FALSE(s.unityadsGameId);  // a number
    EXPECT_EQ("ca-app/2", s.bannerAdmobUnitId.value());
    EXPECT_EQ(20, s.rewardedMinSize.value());
    EXPECT_FALSE(s.rewardedIntervalSec);  // not an integer
    EXPECT_EQ("http://pulo.example.net/x", s.appUrl.value());
}

// A weight must stay a usable float: one beyond its range or below 0 is as if absent.
TEST(AdSettingsTest, AWeightIsTakenOnlyWhenFiniteAsAFloatAndNotNegative) {
    // 3.4e38 lies just below the largest float and is kept, while 1e39 is beyond it. 1e-50 is too
    // small for a float and becomes 0, which is a valid weight.
    const struct {
        const char* value;
        float expected;  // 7: the earlier value kept
    } cases[] = {
        {"0", 0.f},    {"2", 2.f},     {"0.25", 0.25f}, {"3.4e38", 3.4e38f}, {"1e-50", 0.f},
        {"1e39", 7.f}, {"-1e39", 7.f}, {"-0.5", 7.f},   {"-3", 7.f},
    };
    for (const auto& c : cases) {
        AdSettings s;
        // Starting from 7 tells a refused value, which leaves the 7, from one that was stored or
        // reset.
        s.fullscreenAdmob = s.fullscreenUnityadsVideo = s.fullscreenUnityadsRewardedVideo = 7.f;
        const std::string v = c.value;
        // The number is pasted in as text, so the parser sees it exactly as the row spells it,
        // under all three keys.
        std::string doc = R"({"android": {"fullscreen": {"admob": )";
        doc += v;
        doc += R"(, "unityads_video": )";
        doc += v;
        doc += R"(, "unityads_rewarded_video": )";
        doc += v;
        doc += "}}}";
        ASSERT_TRUE(AdSettings::parse(doc, s)) << c.value;
        EXPECT_EQ(c.expected, s.fullscreenAdmob.value()) << c.value;
        EXPECT_EQ(c.expected, s.fullscreenUnityadsVideo.value()) << c.value;
        EXPECT_EQ(c.expected, s.fullscreenUnityadsRewardedVideo.value()) << c.value;
    }
}

// Both documents go into the same settings: min_size moves from 20 to 25, interval_sec keeps its
// 60, and a key neither one names stays empty.
TEST(AdSettingsTest, ALaterDocumentKeepsWhatItDoesNotName) {
    AdSettings s;
    ASSERT_TRUE(AdSettings::parse(R"({"android": {"rewarded": {"min_size": 20, "interval_sec": 60}}})", s));
    ASSERT_TRUE(AdSettings::parse(R"({"android": {"rewarded": {"min_size": 25}}})", s));
    EXPECT_EQ(25, s.rewardedMinSize.value());
    EXPECT_EQ(60, s.rewardedIntervalSec.value());
    EXPECT_FALSE(s.fullscreenAdmob);
}

TEST(AdSettingsTest, ARootThatIsNotAnObjectChangesNothing) {
    for (const char* text : {"[1, 2]", "", "{\"app_url\": ", "\"text\"", "null"}) {
        testing_support::CapturedLog log;
        AdSettings s;
        // Set beforehand to show that a failed parse leaves earlier values alone.
        s.rewardedMinSize = 15;
        EXPECT_FALSE(AdSettings::parse(text, s)) << text;
        EXPECT_EQ(15, s.rewardedMinSize.value());
        EXPECT_TRUE(log.contains("Assert failed: ads.json doc.IsObject()")) << text;
    }
    // Nesting deep enough to run a recursive parser out of stack is just a malformed file.
    AdSettings s;
    EXPECT_FALSE(AdSettings::parse(std::string(1000000, '['), s));
}

// The length limit is 128 characters, checked on both sides. The explicit length of 5 keeps the
// zero byte and the "x" after it in the text, so the check has to look past the zero.
TEST(AdSettingsTest, OnlyPlainIdsReplaceTheBuiltInOnes) {
    const struct {
        std::string id;
        bool accepted;
    } cases[] = {
        {"ca-app-pub-1234567890/0987654321", true},
        {"a.b_c~d:e", true},
        {std::string(128, 'x'), true},
        {std::string(129, 'x'), false},
        {"", false},
        {"id with space", false},
        {"id\"quote", false},
        {std::string("nul\0x", 5), false},
        {"caf\xc3\xa9", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.accepted, AdSettings::isAcceptedId(c.id)) << c.id;
}

}  // namespace
