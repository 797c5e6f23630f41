// The resource singleton against the built assets and against small broken fixture files placed in
// front of them on the search path.
#include <gtest/gtest.h>
#include <sys/time.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <string>

#include "Classes/MyResources.h"
#include "Classes/UserData.h"
#include "engine/Application.h"
#include "engine/Scale9Sprite.h"
#include "engine/base/FileUtils.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/Harness.h"
#include "tests/support/RecordingAudio.h"
#include "tests/support/TempDir.h"

using engine::Rect;
using engine::Size;

namespace {

class ResourcesTest : public ::testing::Test {
protected:
    // The fixture directory goes to the front of the search path, so a file in it is found before
    // the asset of the same name. Its path ends in a slash because file names are appended
    // directly.
    void SetUp() override {
        _fixtures = dir.path() + "fixtures/";
        engine::FileUtils::getInstance()->createDirectory(_fixtures);
        engine::FileUtils::getInstance()->addSearchPath(_fixtures, true);
    }
    // A file that hides the asset of the same name.
    void putFixture(const std::string& name, const std::string& text) {
        // Writing again replaces the earlier text. The temporary stream closes at the end of the
        // statement, so the file is complete before anything reads it.
        std::ofstream(_fixtures + name, std::ios::binary) << text;
    }
    // Sets both sources of the language: the device's code and the player's stored setting. Call
    // it before the first getInstance(), or call initLocale() afterwards, so that the string table
    // and font follow.
    void setLanguage(const std::string& lang, const std::string& device) {
        app.setCurrentLanguageCode(device);
        UserData::getInstance()->setLang(lang);
    }

    // Declared first and so destroyed last: the directory outlives the harness that works with
    // files in it.
    testing_support::TempDir dir;
    engine::test::Harness harness;
    engine::Application app;
    testing_support::CapturedLog log;
    std::string _fixtures;
};

// ---- locale and fonts ---------------------------------------------------------------------------

struct LocaleCase {
    // The stored setting and the device's code go in; the expected locale and text font come out.
    // An empty lang stands for no setting.
    const char* lang;
    const char* device;
    const char* locale;
    const char* font;
};

class LocaleTest : public ResourcesTest, public ::testing::WithParamInterface<LocaleCase> {};

// A setting the game has a table for wins, then such a device code, then "en". With "de" set on a
// "ko" device the setting is passed over and "ko" is used; with "ko_KR" and "jp" neither matches,
// which leaves "en".
TEST_P(LocaleTest, TheSettingThenTheDeviceThenEnglishChooseTheTableAndFont) {
    const LocaleCase& c = GetParam();
    setLanguage(c.lang, c.device);
    MyResources* res = MyResources::getInstance();
    EXPECT_STREQ(c.locale, res->getLocaleCode());
    EXPECT_EQ(c.font, res->getFontName());
    // The number font is the same for each of the locales.
    EXPECT_EQ("fonts/GodoB.ttf", res->getNumFontName());
}

INSTANTIATE_TEST_SUITE_P(Settings, LocaleTest,
                         ::testing::Values(LocaleCase{"", "fr", "en", "fonts/GodoM.ttf"},
                                           LocaleCase{"ja", "ko", "ja", "fonts/migu-1p-regular.ttf"},
                                           LocaleCase{"de", "ko", "ko", "fonts/GodoM.ttf"},
                                           LocaleCase{"de", "ja", "ja", "fonts/migu-1p-regular.ttf"},
                                           LocaleCase{"ko", "ja", "ko", "fonts/GodoM.ttf"},
                                           // Only exact codes count.
                                           LocaleCase{"KO", "fr", "en", "fonts/GodoM.ttf"},
                                           LocaleCase{"ko_KR", "jp", "en", "fonts/GodoM.ttf"}));

TEST_F(ResourcesTest, LocaleCodeStaysValidAfterTheSettingChanges) {
    setLanguage("ko", "en");
    // The pointer is kept across two setting changes, so it must not point into the setting's own
    // string. A new call follows the setting at once: it is empty now, and the device's "en" is
    // used.
    const char* code = MyResources::getInstance()->getLocaleCode();
    UserData::getInstance()->setLang("ja");
    UserData::getInstance()->setLang("");
    EXPECT_STREQ("ko", code);
    EXPECT_STREQ("en", MyResources::getInstance()->getLocaleCode());
}

TEST_F(ResourcesTest, FontConfigIsTheTextFontAtTheSize) {
    setLanguage("ja", "en");
    engine::TTFConfig config = MyResources::getInstance()->getFont(44);
    EXPECT_EQ("fonts/migu-1p-regular.ttf", config.fontFilePath);
    EXPECT_FLOAT_EQ(44.f, config.fontSize);
    EXPECT_EQ(engine::TTFConfig::GlyphCollection::DYNAMIC, config.glyphs);
    EXPECT_EQ(nullptr, config.customGlyphs);
    EXPECT_FALSE(config.distanceFieldEnabled);
    EXPECT_EQ(0, config.outlineSize);
}

TEST_F(ResourcesTest, GetInstanceMakesOneInstance) {
    EXPECT_EQ(MyResources::getInstance(), MyResources::getInstance());
}

// ---- string table -------------------------------------------------------------------------------

TEST_F(ResourcesTest, TheBuiltTableGivesTheLocalesTexts) {
    setLanguage("", "en");
    MyResources* res = MyResources::getInstance();
    std::string en = res->getString("error");
    EXPECT_FALSE(en.empty());
    // Getting "error" back would mean that the key was not found, since a missing key is answered
    // with itself.
    EXPECT_NE("error", en);

    // A language change reloads the table.
    setLanguage("ko", "en");
    // The instance lives on, so the new language reaches its table and font through this call.
    res->initLocale();
    EXPECT_NE(en, res->getString("error"));
    EXPECT_EQ("fonts/GodoM.ttf", res->getFontName());
    setLanguage("ja", "en");
    res->initLocale();
    EXPECT_EQ("fonts/migu-1p-regular.ttf", res->getFontName());
    EXPECT_FALSE(log.contains("Assert failed: cannot found the string"));
}

// A missing key is no fatal error: the assert message is logged, and the caller gets a text it can
// show.
TEST_F(ResourcesTest, AMissingKeyShowsTheKeyItself) {
    MyResources* res = MyResources::getInstance();
    std::string shown;
    {
        std::string key = "no_such_key";
        shown = res->getString(key);
        key.assign("changed");
    }
    EXPECT_EQ("no_such_key", shown);
    EXPECT_TRUE(log.contains("Assert failed: cannot found the string"));
}

TEST_F(ResourcesTest, ATableWithoutTheLocaleGivesEveryKeyBack) {
    putFixture("strings.json", R"({"en": {"error": "Error"}, "ja": {"error": "エラー"}})");
    // The English entry is not used as a fallback. With "ko" absent from the file, "error" gives
    // the key "error" and not the text "Error".
    setLanguage("ko", "ko");
    MyResources* res = MyResources::getInstance();
    EXPECT_EQ("error", res->getString("error"));
    EXPECT_EQ("hint", res->getString("hint"));
}

TEST_F(ResourcesTest, TableEntriesThatAreNotTextAreLeftOutAndTheFirstOfAKeyWins) {
    putFixture(
        "strings.json",
        R"({"en": {"a": "first", "n": 5, "o": {"x": "y"}, "a": "second", "b": ""}, "ko": "not a table"})");
    setLanguage("en", "en");
    MyResources* res = MyResources::getInstance();
    // The second "a" does not replace the first. An empty text is still an entry, so "b" gives ""
    // and not its key, while the number "n" and the object "o" are left out and give their keys.
    EXPECT_EQ("first", res->getString("a"));
    EXPECT_EQ("", res->getString("b"));
    EXPECT_EQ("n", res->getString("n"));
    EXPECT_EQ("o", res->getString("o"));

    // A locale member that is not an object leaves the table empty.
    setLanguage("ko", "en");
    res->initLocale();
    EXPECT_EQ("a", res->getString("a"));
}

TEST_F(ResourcesTest, ABrokenOrMissingTableIsReportedAndEmpty) {
    // Three kinds of broken table: text cut off in the middle, valid JSON whose root is an array,
    // and an empty file. Each must leave the table empty, so that "error" comes back as its key.
    for (const char* text : {"{\"en\": {\"error\": ", "[\"en\"]", ""}) {
        SCOPED_TRACE(text);
        putFixture("strings.json", text);
        MyResources* res = MyResources::getInstance();
        // From the second round on the instance already exists, and only this call makes it read
        // the new fixture.
        res->initLocale();
        EXPECT_EQ("error", res->getString("error"));
        EXPECT_TRUE(log.contains("Assert failed: doc->IsObject()"));
        // Fonts are still chosen.
        EXPECT_EQ("fonts/GodoM.ttf", res->getFontName());
    }
}

// Both tables are read with the game's other documents' rule: nesting costs heap, not stack.
TEST_F(ResourcesTest, DeeplyNestedTablesAreReadWithoutRunningOutOfStack) {
    // A valid array nested a million levels deep. A reader that calls itself for each level would
    // need as many stack frames.
    const std::string deep = std::string(1000000, '[') + std::string(1000000, ']');
    putFixture("strings.json", R"({"deep": )" + deep + R"(, "en": {"error": "Error"}})");
    putFixture("9patch.json", R"({"deep": )" + deep + R"(, "good.png": [1, 2, 3, 4]})");
    setLanguage("en", "en");
    MyResources* res = MyResources::getInstance();
    // The deep member stands before "en" in the file, so this text is found only if reading gets
    // past it. The same holds for good.png in the inset table.
    EXPECT_EQ("Error", res->getString("error"));
    EXPECT_EQ(Rect(1, 2, 3, 4), res->get9PatchRect("good.png"));
    // The outermost array holds a single element, the next array, and so fails the check for four.
    EXPECT_TRUE(log.contains("Assert failed: v.Size() == 4"));  // the deep member

    // Unclosed nesting is a broken table.
    putFixture("strings.json", R"({"en": )" + std::string(1000000, '['));
    res->initLocale();
    EXPECT_EQ("error", res->getString("error"));
    EXPECT_TRUE(log.contains("Assert failed: doc->IsObject()"));
}

// ---- nine-slice insets --------------------------------------------------------------------------

TEST_F(ResourcesTest, TheBuiltInsetsAreReadAsTheirFourNumbers) {
    MyResources* res = MyResources::getInstance();
    Rect r = res->get9PatchRect("banner_ribbon.png");
    // These are the numbers of the built inset table; a change to the ribbon's entry there must be
    // repeated here.
    EXPECT_EQ(Rect(48, 16, 239, 30), r);
    EXPECT_FALSE(log.contains("Assert failed: v.Size() == 4"));

    // The sprite takes the requested size, while its cap insets come from the table entry for the
    // same frame name.
    engine::Scale9Sprite* panel = res->createScale9Sprite("panel_title.png", Size(535, 105));
    ASSERT_NE(nullptr, panel);
    EXPECT_EQ(Size(535, 105), panel->getContentSize());
    EXPECT_EQ(res->get9PatchRect("panel_title.png"), panel->getCapInsets());
}

TEST_F(ResourcesTest, BadInsetEntriesAreReportedAndSkipped) {
    // Each bad entry fails one check: three or five numbers fail the size, 1.5 and "2" fail the
    // integer test, and the object fails the array test. Of the two good.png entries the first one
    // counts.
    putFixture("9patch.json", R"({
        "good.png": [1, 2, 3, 4],
        "panel_title.png": [10, 20, 30],
        "five.png": [1, 2, 3, 4, 5],
        "real.png": [1.5, 2, 3, 4],
        "text.png": [1, "2", 3, 4],
        "object.png": {"x": 1},
        "good.png": [9, 9, 9, 9]
    })");
    MyResources* res = MyResources::getInstance();
    EXPECT_EQ(Rect(1, 2, 3, 4), res->get9PatchRect("good.png"));
    EXPECT_TRUE(log.contains("Assert failed: v.Size() == 4"));
    EXPECT_TRUE(log.contains("Assert failed: v[i].IsInt()"));
    EXPECT_TRUE(log.contains("Assert failed: v.IsArray()"));
    // A skipped entry is treated like an unknown name: the lookup gives an empty rect and logs
    // that none was found.
    for (const char* skipped : {"panel_title.png", "five.png", "real.png", "text.png", "object.png"}) {
        SCOPED_TRACE(skipped);
        EXPECT_EQ(Rect(0, 0, 0, 0), res->get9PatchRect(skipped));
    }
    EXPECT_TRUE(log.contains("Assert failed: cannot found the 9-patch rect"));

    // The frame of the three-number entry still makes a nine-slice, with the default insets.
    engine::Scale9Sprite* panel = res->createScale9Sprite("panel_title.png", Size(535, 105));
    ASSERT_NE(nullptr, panel);
    EXPECT_EQ(Size(535, 105), panel->getContentSize());
    // Without a table entry the insets are the middle third of the frame both ways. A frame of 90
    // x 60 would give Rect(30, 20, 30, 20).
    Size frame = panel->getOriginalSize();
    EXPECT_EQ(Rect(frame.width / 3, frame.height / 3, frame.width / 3, frame.height / 3),
              panel->getCapInsets());
}

TEST_F(ResourcesTest, AnInsetTableThatIsNotAnObjectIsReported) {
    // Valid JSON, but with an array at the root: it is reported when the instance is made, and no
    // name has insets afterwards.
    putFixture("9patch.json", "[[1, 2, 3, 4]]");
    MyResources* res = MyResources::getInstance();
    EXPECT_TRUE(log.contains("Assert failed: doc.IsObject()"));
    EXPECT_EQ(Rect(0, 0, 0, 0), res->get9PatchRect("panel_title.png"));
}

// Nothing is created for a frame name that is not loaded, so callers must be ready for null.
TEST_F(ResourcesTest, ANineSliceOfAnUnknownFrameIsNull) {
    EXPECT_EQ(nullptr, MyResources::getInstance()->createScale9Sprite("no_such_frame.png", Size(10, 10)));
}

// ---- sounds ------------------------------------------------------------------------------------

struct SoundCase {
    const char* sfx;  // stored setting, null for none
    // Chooses the call under test: true plays the fanfare, false the click.
    bool fanfare;
    const char* played;  // null when nothing plays
};

class SoundTest : public ResourcesTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(SoundTest, EffectsPlayOnceOnlyWhileTheSettingIsOn) {
    const SoundCase& c = GetParam();
    // For a null sfx nothing is stored, so that case tests the default, which must behave like
    // "on".
    if (c.sfx) UserData::getInstance()->setSfx(std::string(c.sfx) == "on");
    // The recorder is in place before a sound is asked for, so it sees the call, or sees that
    // there was none.
    testing_support::RecordingAudio* audio = testing_support::RecordingAudio::install();
    MyResources* res = MyResources::getInstance();
    if (c.fanfare) {
        res->playFanfareSound();
    } else {
        res->playClickSound();
    }
    const auto& calls = audio->getRecordedCalls();
    // When the setting is off, no call may reach the audio engine at all, not even a silent one.
    // The test ends here because there is no calls[0] to look at.
    if (!c.played) {
        EXPECT_TRUE(calls.empty());
        return;
    }
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(testing_support::RecordingAudio::Call::Kind::PLAY_EFFECT, calls[0].kind);
    EXPECT_EQ(c.played, calls[0].path);
    // One plain playback: not looped, with normal pitch, centred and at full gain.
    EXPECT_FALSE(calls[0].loop);
    EXPECT_FLOAT_EQ(1.f, calls[0].pitch);
    EXPECT_FLOAT_EQ(0.f, calls[0].pan);
    EXPECT_FLOAT_EQ(1.f, calls[0].gain);
    EXPECT_GT(calls[0].id, 0u);
}

INSTANTIATE_TEST_SUITE_P(Settings, SoundTest,
                         ::testing::Values(SoundCase{nullptr, false, "snds/click.ogg"},
                                           SoundCase{"on", false, "snds/click.ogg"},
                                           SoundCase{"on", true, "snds/fanfare.ogg"},
                                           SoundCase{"off", false, nullptr},
                                           SoundCase{"off", true, nullptr}));

}  // namespace
