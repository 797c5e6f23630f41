/*
 * Checks that UserData reads its settings from the key-value store at start, keeps them in fields
 * and writes them through its setters. Flush counts and hasKey() show which calls reach the store,
 * and restart() plays a new start of the app to show what was kept. Failed writes are forced with
 * a hook in FileUtils and reach the app through onWriteFailed. The music tests put a recorder
 * behind the audio engine and follow which track setBgm() starts, with the track number kept in
 * the store between calls.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "Classes/AppDelegate.h"
#include "Classes/MyResources.h"
#include "Classes/Popup.h"
#include "Classes/UserData.h"
#include "engine/AudioEngine.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/base/FileUtils.h"
#include "engine/base/UserDefault.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/Harness.h"
#include "tests/support/RecordingAudio.h"
#include "tests/support/SaveFailedPopups.h"
#include "tests/support/TempDir.h"

using engine::UserDefault;

namespace {

UserDefault* store() {
    return UserDefault::getInstance();
}

// A fresh installation: an empty writable directory, the store and UserData read from it.
class UserDataSettings : public ::testing::Test {
protected:
    // Values already in the store as a previous run left them, then UserData reads them.
    UserData* restart() {
        // The order matters: flush() puts the values into the file, reload() reads them back from
        // it, and only then does a new UserData take them over. Pointers to the old instance are
        // invalid afterwards, so callers go on with the returned one.
        store()->flush();
        store()->reload();
        UserData::destroyInstance();
        return UserData::getInstance();
    }
    testing_support::TempDir dir;
};

}  // namespace

TEST_F(UserDataSettings, AFreshInstallationReadsEveryDefaultAndWritesNothing) {
    UserData* u = UserData::getInstance();
    EXPECT_EQ(u->_lang, "");
    EXPECT_FALSE(u->_bgm);
    EXPECT_TRUE(u->_sfx);
    EXPECT_FALSE(u->_padMode);
    EXPECT_TRUE(u->_vibration);
    EXPECT_TRUE(u->_hint);
    EXPECT_FLOAT_EQ(u->_padDelay, 0.3f);
    EXPECT_EQ(u->getPadDelay(), UserData::PadDelay::NORMAL);
    EXPECT_FALSE(u->_vibrationInTouch);
    EXPECT_EQ(u->_vibrationIntensity, 0);
    EXPECT_FALSE(u->_overwriteWithoutToggle);
    EXPECT_FALSE(u->_endsWithX);
    EXPECT_TRUE(u->_batterySaving);
    EXPECT_FALSE(u->_smallKeypad);
    EXPECT_EQ(u->_lastPkg, "");
    EXPECT_EQ(u->_lastImg, "");
    EXPECT_EQ(u->_lastImgName, "");
    // Reading a default must not store it, so neither a flush nor a settings file may appear.
    EXPECT_EQ(store()->getFlushCount(), 0);
    EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(store()->getFilePath()));
    EXPECT_EQ(UserData::getInstance(), u);  // one instance
}

TEST_F(UserDataSettings, StoredSettingsAreReadAtStartAndMemoryOnlyFieldsStartEmpty) {
    UserData* u = UserData::getInstance();
    // These values are given to the first instance so that the empty fields at the end prove that
    // a restart drops them.
    u->setCurrentPlayingGame("animals", "10_cat");
    u->setGpgUser("g1", "Player");
    store()->setStringForKey("lang", "ko");
    store()->setBoolForKey("bgm", true);
    store()->setBoolForKey("sfx", false);
    store()->setBoolForKey("pad_mode", true);
    store()->setBoolForKey("vibration", false);
    store()->setBoolForKey("hint", false);
    store()->setFloatForKey("pad_delay", 0.4f);
    store()->setBoolForKey("vibration_in_touch", true);
    store()->setIntegerForKey("vibration_intensity", 2);
    store()->setBoolForKey("overwrite_without_toggle", true);
    store()->setBoolForKey("ends_with_x", true);
    store()->setBoolForKey("small_keypad", true);
    store()->setBoolForKey("battery_saving", false);
    store()->setStringForKey("last_pkg", "foods");
    store()->setStringForKey("last_img", "15_pie");
    store()->setStringForKey("last_img_name", "Pie");

    u = restart();
    EXPECT_EQ(u->_lang, "ko");
    EXPECT_TRUE(u->_bgm);
    EXPECT_FALSE(u->_sfx);
    EXPECT_TRUE(u->_padMode);
    EXPECT_FALSE(u->_vibration);
    EXPECT_FALSE(u->_hint);
    EXPECT_EQ(u->getPadDelay(), UserData::PadDelay::SLOW);
    EXPECT_TRUE(u->_vibrationInTouch);
    EXPECT_EQ(u->_vibrationIntensity, 2);
    EXPECT_TRUE(u->_overwriteWithoutToggle);
    EXPECT_TRUE(u->_endsWithX);
    EXPECT_TRUE(u->_smallKeypad);
    EXPECT_FALSE(u->_batterySaving);
    EXPECT_EQ(u->_lastPkg, "foods");
    EXPECT_EQ(u->_lastImg, "15_pie");
    EXPECT_EQ(u->_lastImgName, "Pie");
    EXPECT_EQ(u->_currentPkg, "");
    EXPECT_EQ(u->_currentImg, "");
    EXPECT_EQ(u->_gpgId, "");
    EXPECT_EQ(u->_gpgName, "");
}

// The pointers to members let one loop call each setter and read its field. bgm is not in the
// table; its setter also handles the music and the track number and has its own tests.
TEST_F(UserDataSettings, FlagSettersWriteAndFlushOnlyAChangeAndReturnTheirArgument) {
    struct Case {
        const char* key;
        bool (UserData::*set)(bool);
        bool UserData::*field;
        bool initial;
    };
    const Case cases[] = {
        {"sfx", &UserData::setSfx, &UserData::_sfx, true},
        {"pad_mode", &UserData::setPadMode, &UserData::_padMode, false},
        {"vibration", &UserData::setVibration, &UserData::_vibration, true},
        {"hint", &UserData::setHint, &UserData::_hint, true},
        {"vibration_in_touch", &UserData::setVibrationInTouch, &UserData::_vibrationInTouch, false},
        {"overwrite_without_toggle", &UserData::setOverwriteWithoutToggle, &UserData::_overwriteWithoutToggle,
         false},
        {"ends_with_x", &UserData::setEndsWithX, &UserData::_endsWithX, false},
        {"battery_saving", &UserData::setBatterySaving, &UserData::_batterySaving, true},
        {"small_keypad", &UserData::setSmallKeypad, &UserData::_smallKeypad, false},
    };
    UserData* u = UserData::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        int flushes = store()->getFlushCount();
        // The first call passes the value already held: nothing is flushed and the key is not even
        // created.
        EXPECT_EQ((u->*c.set)(c.initial), c.initial);
        EXPECT_EQ(store()->getFlushCount(), flushes);
        EXPECT_FALSE(store()->hasKey(c.key));

        EXPECT_EQ((u->*c.set)(!c.initial), !c.initial);
        EXPECT_EQ(u->*c.field, !c.initial);
        EXPECT_EQ(store()->getFlushCount(), flushes + 1);
        EXPECT_EQ(store()->getBoolForKey(c.key, c.initial), !c.initial);
    }
    // Flushed: a restart reads every changed flag back.
    u = restart();
    for (const Case& c : cases) EXPECT_EQ(u->*c.field, !c.initial) << c.key;
}

TEST_F(UserDataSettings, VibrationIntensityIsWrittenAsAnIntOnlyWhenItChanges) {
    UserData* u = UserData::getInstance();
    using VI = UserData::VibrationIntensity;
    // A fresh installation holds 0, which is NORMAL, so setting it again writes nothing. STRONG
    // goes into the store as 2.
    EXPECT_EQ(u->setVibrationIntensity(VI::NORMAL), VI::NORMAL);
    EXPECT_EQ(store()->getFlushCount(), 0);
    EXPECT_FALSE(store()->hasKey("vibration_intensity"));
    EXPECT_EQ(u->setVibrationIntensity(VI::STRONG), VI::STRONG);
    EXPECT_EQ(u->_vibrationIntensity, 2);
    EXPECT_EQ(store()->getIntegerForKey("vibration_intensity", -1), 2);
    EXPECT_EQ(store()->getFlushCount(), 1);
    EXPECT_EQ(u->setVibrationIntensity(VI::STRONG), VI::STRONG);
    EXPECT_EQ(store()->getFlushCount(), 1);
    EXPECT_EQ(u->setVibrationIntensity(VI::MEDIUM), VI::MEDIUM);
    EXPECT_EQ(store()->getFlushCount(), 2);
}

// Given 0 becomes 0.3 seconds, 1 becomes 0.4, and the other numbers tried here become 0.2.
// getPadDelay() goes back from the seconds, so 7 is returned by the setter as 7 but reads back as
// FAST.
TEST_F(UserDataSettings, PadDelayMapsEveryValueAndIsWrittenEveryTime) {
    using PD = UserData::PadDelay;
    struct Case {
        int given;
        float seconds;
        PD readBack;
    };
    const Case cases[] = {
        {0, 0.3f, PD::NORMAL}, {1, 0.4f, PD::SLOW},  {2, 0.2f, PD::FAST},
        {7, 0.2f, PD::FAST},   {-1, 0.2f, PD::FAST}, {0, 0.3f, PD::NORMAL},  // unchanged: written again
    };
    UserData* u = UserData::getInstance();
    int flushes = store()->getFlushCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(static_cast<int>(u->setPadDelay(static_cast<PD>(c.given))), c.given);  // not mapped back
        EXPECT_EQ(u->_padDelay, c.seconds);
        EXPECT_EQ(u->getPadDelay(), c.readBack);
        EXPECT_EQ(store()->getFloatForKey("pad_delay", -1.f), c.seconds);
        // The first row sets the default 0.3 again and the row with 7 repeats 0.2, and both still
        // count one flush.
        EXPECT_EQ(store()->getFlushCount(), ++flushes);
    }
}

// 0.35 matches none of the three delays. NORMAL is just the answer getPadDelay() gives; the field
// and the stored number keep 0.35.
TEST_F(UserDataSettings, AStoredPadDelayOutsideTheThreeReadsAsNormalButIsKept) {
    store()->setFloatForKey("pad_delay", 0.35f);
    UserData* u = restart();
    EXPECT_EQ(u->getPadDelay(), UserData::PadDelay::NORMAL);
    EXPECT_FLOAT_EQ(u->_padDelay, 0.35f);
    EXPECT_FLOAT_EQ(store()->getFloatForKey("pad_delay"), 0.35f);
}

TEST_F(UserDataSettings, LastPlayedGameWritesAllThreeKeysWithOneFlushOnlyWhenSomethingChanged) {
    UserData* u = UserData::getInstance();
    // Three empty strings are the starting state, so this is no change.
    u->setLastPlayedGame("", "", "");
    EXPECT_EQ(store()->getFlushCount(), 0);
    EXPECT_FALSE(store()->hasKey("last_pkg"));

    u->setLastPlayedGame("animals", "10_cat", "Cat");
    EXPECT_EQ(store()->getFlushCount(), 1);
    u->setLastPlayedGame("animals", "10_cat", "Cat");
    EXPECT_EQ(store()->getFlushCount(), 1);

    store()->deleteValueForKey("last_pkg");  // shows that a title change rewrites the others too
    store()->deleteValueForKey("last_img");
    // Only the title differs, yet the three keys are written together with one flush, so the
    // deleted ones come back.
    u->setLastPlayedGame("animals", "10_cat", "Kitty");
    EXPECT_EQ(store()->getFlushCount(), 2);
    EXPECT_EQ(store()->getStringForKey("last_pkg"), "animals");
    EXPECT_EQ(store()->getStringForKey("last_img"), "10_cat");
    EXPECT_EQ(store()->getStringForKey("last_img_name"), "Kitty");
    EXPECT_EQ(u->_lastImgName, "Kitty");

    u->setLastPlayedGame("animals", "", "");  // solved
    u = restart();
    EXPECT_EQ(u->_lastPkg, "animals");
    EXPECT_EQ(u->_lastImg, "");
    EXPECT_EQ(u->_lastImgName, "");
}

TEST_F(UserDataSettings, MemoryOnlySettersWriteNothing) {
    UserData* u = UserData::getInstance();
    u->setCurrentPlayingGame("animals", "10_cat");
    u->setGpgUser("g123", "Player One");
    u->setAgcUser("a9", "Other");
    EXPECT_EQ(u->_currentPkg, "animals");
    EXPECT_EQ(u->_currentImg, "10_cat");
    EXPECT_EQ(u->_gpgId, "g123");
    EXPECT_EQ(u->_gpgName, "Player One");
    EXPECT_EQ(u->_agcId, "a9");
    EXPECT_EQ(u->_agcName, "Other");
    EXPECT_EQ(store()->getFlushCount(), 0);
    EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(store()->getFilePath()));
}

TEST_F(UserDataSettings, SetLangReloadsTheStringTableOnlyOnAChange) {
    // A string table of our own, found before the shipped one.
    testing_support::TempDir assets(false);
    auto* files = engine::FileUtils::getInstance();
    files->addSearchPath(assets.path(), true);
    files->writeStringToFile(R"({"en": {"k": "one"}, "ko": {"k": "hana"}, "ja": {"k": "ichi"}})",
                             assets.file("strings.json"));
    UserData* u = UserData::getInstance();
    // Our table must be in place before the strings are first asked for. No language is set yet,
    // and the lookup gives the "en" text.
    MyResources* res = MyResources::getInstance();
    EXPECT_EQ(res->getString("k"), "one");

    EXPECT_EQ(u->setLang("ko"), "ko");
    EXPECT_EQ(u->_lang, "ko");
    EXPECT_EQ(store()->getStringForKey("lang"), "ko");
    EXPECT_EQ(store()->getFlushCount(), 1);
    EXPECT_STREQ(res->getLocaleCode(), "ko");
    EXPECT_EQ(res->getString("k"), "hana");

    // The new file holds other words for the same key, so an answer of hana or ni tells whether
    // the table was read again.
    files->writeStringToFile(R"({"ko": {"k": "dul"}, "ja": {"k": "ni"}})", assets.file("strings.json"));
    EXPECT_EQ(u->setLang("ko"), "ko");
    EXPECT_EQ(store()->getFlushCount(), 1);
    EXPECT_EQ(res->getString("k"), "hana");  // not reloaded

    EXPECT_EQ(u->setLang("ja"), "ja");
    EXPECT_EQ(res->getString("k"), "ni");
    EXPECT_EQ(res->getFontName(), "fonts/migu-1p-regular.ttf");
}

namespace {

// setBgm with the shipped tracks; the audio engine decodes music on its worker thread.
// A flush that fails on a full disk: the player hears of it once, the values stay in memory and
// the next flush that succeeds writes them too.
TEST_F(UserDataSettings, AFailedSettingsFlushIsToldOnceAndWrittenByTheNextFlush) {
    engine::test::Harness harness;
    ASSERT_TRUE(harness.runScene(engine::Scene::create()));
    UserData* u = UserData::getInstance();
    u->onWriteFailed = AppDelegate::showWriteFailure;  // as the launch sets it
    auto popups = [&harness] { return testing_support::saveFailedPopups(harness); };
    auto* files = engine::FileUtils::getInstance();
    // Only the WRITE step reports a full disk; for other steps the hook returns 0. It stays in
    // force until it is replaced, so both changes below fail to reach the file.
    files->setWriteStepHook([](engine::FileUtils::WriteStep step, const std::string&) {
        return step == engine::FileUtils::WriteStep::WRITE ? ENOSPC : 0;
    });
    u->setSfx(false);
    harness.step(30);
    EXPECT_EQ(1, popups());
    u->setHint(false);
    harness.step(30);
    EXPECT_EQ(1, popups()) << "told once";
    EXPECT_FALSE(files->isFileExist(store()->getFilePath()));
    files->setWriteStepHook(nullptr);
    // bgm is already false, so this call has nothing to flush; the change to pad_mode brings the
    // next flush, which carries sfx and hint with it.
    u->setBgm(false);
    u->setPadMode(true);
    // reload() drops what is in memory, so the checks below see what the file holds. Each default
    // is the opposite of the expected value, so a missing key fails.
    store()->reload();
    EXPECT_FALSE(store()->getBoolForKey("sfx", true));
    EXPECT_FALSE(store()->getBoolForKey("hint", true));
    EXPECT_TRUE(store()->getBoolForKey("pad_mode", false));
}

// The store only reports a failed write: the first one after a success reaches the app's listener,
// which says whether the player was told; until then each failure is passed on again.
TEST_F(UserDataSettings, AFailedWriteReachesTheListenerOnceUntilAWriteSucceeds) {
    UserData* u = UserData::getInstance();
    auto* files = engine::FileUtils::getInstance();
    // Each call sets the hook anew and then saves the data it has just loaded, so that the outcome
    // of the file write is what varies between calls.
    auto write = [u, files](bool diskFull) {
        files->setWriteStepHook([diskFull](engine::FileUtils::WriteStep step, const std::string&) {
            return diskFull && step == engine::FileUtils::WriteStep::WRITE ? ENOSPC : 0;
        });
        u->saveDataForPkg("animals", u->loadDataForPkg("animals"));
    };
    // This failure has no listener and so does not count as told; the next one is still passed on.
    write(true);  // nobody listens: nothing to tell, nothing breaks
    int calls = 0;
    bool told = false;
    u->onWriteFailed = [&calls, &told] {
        ++calls;
        return told;
    };
    write(true);
    write(true);
    EXPECT_EQ(2, calls) << "not told yet: passed on again";
    told = true;
    // The first of these two failures makes the third call, which answers true, and the second is
    // then kept back. The success further down ends that state, so the failure after it is the
    // fourth call.
    write(true);
    write(true);
    EXPECT_EQ(3, calls) << "told once";
    write(false);
    write(true);
    EXPECT_EQ(4, calls) << "a write that succeeds ends the run of failures";
    files->setWriteStepHook(nullptr);
}

// Music tests run with a recorder as the audio engine's backend. It is installed before each test,
// and TearDown takes it out again so that it does not stay in the shared engine.
class UserDataMusicThreads : public UserDataSettings {
protected:
    void SetUp() override {
        audio = engine::AudioEngine::getInstance();
        rec = testing_support::RecordingAudio::install();
    }
    void TearDown() override { audio->setBackend(nullptr); }

    std::vector<testing_support::RecordingAudio::Call> calls() const { return rec->getRecordedCalls(); }
    engine::AudioEngine* audio = nullptr;
    testing_support::RecordingAudio* rec = nullptr;
};

using Kind = testing_support::RecordingAudio::Call::Kind;

}  // namespace

TEST_F(UserDataMusicThreads, FromAFreshInstallTheRotationStartsAtTheSecondTrack) {
    // The index counts from 0 and the file name from 1 with two digits, so 0 gives bgm01 and 9
    // gives bgm10.
    EXPECT_EQ(UserData::bgmPath(0), "bgms/bgm01.mid");
    EXPECT_EQ(UserData::bgmPath(9), "bgms/bgm10.mid");
    for (int i = 0; i < UserData::kBgmCount; ++i) {
        EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(UserData::bgmPath(i))) << i;
    }

    UserData* u = UserData::getInstance();
    EXPECT_TRUE(u->setBgm(true));
    EXPECT_TRUE(u->_bgm);
    EXPECT_TRUE(store()->getBoolForKey("bgm"));
    // No number was stored, so the count goes from 0 to 1 and the first music heard is bgm02.
    EXPECT_EQ(store()->getIntegerForKey("bgm_no", -1), 1);
    EXPECT_EQ(store()->getFlushCount(), 2);  // the flag, then the track number
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].kind, Kind::PLAY_MUSIC);
    EXPECT_EQ(calls()[0].path, UserData::bgmPath(1));
    EXPECT_TRUE(calls()[0].loop);

    EXPECT_FALSE(u->setBgm(false));
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    // Off and on again advances the track: the recorder holds play 1, stop, play 2, and bgm_no is
    // 2.
    EXPECT_TRUE(u->setBgm(true));
    ASSERT_EQ(calls().size(), 3u);
    EXPECT_EQ(calls()[1].kind, Kind::STOP_MUSIC);
    EXPECT_EQ(calls()[2].path, UserData::bgmPath(2));
    EXPECT_EQ(store()->getIntegerForKey("bgm_no"), 2);
    // A decode may still be running on the worker thread; waiting here lets it end before TearDown
    // changes the backend.
    audio->waitForMusic();
}

// The next index is the stored one plus 1, wrapped into 0 to 9. 9 gives 10 and so 0; 13 gives 14
// and so 4; -25 gives -24, which wraps up to 6, where a plain remainder would be -4 and no valid
// index.
TEST_F(UserDataMusicThreads, AfterTheLastTrackComesTheFirstAndABadStoredIndexIsBroughtIntoRange) {
    struct Case {
        int stored;
        int next;
    };
    const Case cases[] = {{9, 0}, {0, 1}, {-1, 0}, {-25, 6}, {13, 4}};
    UserData* u = UserData::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // setBgm() takes the number from the store when it starts music, so a value written here
        // counts at once, without a restart.
        store()->setIntegerForKey("bgm_no", c.stored);
        rec->clearRecordedCalls();
        u->setBgm(true);
        ASSERT_EQ(calls().size(), 1u);
        EXPECT_EQ(calls()[0].path, UserData::bgmPath(c.next));
        EXPECT_EQ(store()->getIntegerForKey("bgm_no"), c.next);
        u->setBgm(false);
    }
    audio->waitForMusic();
}

// setBgm() looks at the flag and at the playing music separately: a changed flag is stored, and
// the engine's state decides whether to play or stop.
TEST_F(UserDataMusicThreads, OnWhilePlayingAndOffWhileSilentOnlyUpdateTheFlag) {
    UserData* u = UserData::getInstance();
    EXPECT_FALSE(u->setBgm(false));  // unchanged, nothing playing
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(store()->getFlushCount(), 0);

    audio->playBackgroundMusic(UserData::bgmPath(5));  // the title screen's music, say
    rec->clearRecordedCalls();
    // The music was started past setBgm(), so the flag is still false. Only the flag is stored,
    // with one flush; the track number stays unset and the rotation does not move on.
    EXPECT_TRUE(u->setBgm(true));
    EXPECT_TRUE(calls().empty());  // not restarted
    EXPECT_TRUE(u->_bgm);
    EXPECT_FALSE(store()->hasKey("bgm_no"));
    EXPECT_EQ(store()->getFlushCount(), 1);

    audio->stopBackgroundMusic();
    rec->clearRecordedCalls();
    // The engine is silent already, so the flag changes without a stop being sent.
    EXPECT_FALSE(u->setBgm(false));
    EXPECT_TRUE(calls().empty());
    EXPECT_FALSE(u->_bgm);
    audio->waitForMusic();
}
