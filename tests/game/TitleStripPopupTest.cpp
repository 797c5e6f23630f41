// The strip's partner and cross-promotion popups: which locale and flags show them, what their
// buttons do, and that their sprite sheets are loaded only while they are up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "Classes/MyResources.h"
#include "Classes/Package.h"
#include "Classes/PackageScene.h"
#include "Classes/Popup.h"
#include "Classes/ShopScene.h"
#include "Classes/TitleScene.h"
#include "Classes/UserData.h"
#include "engine/SpriteFrameCache.h"
#include "engine/base/UserDefault.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeJava.h"
#include "tests/support/Harness.h"
#include "tests/support/TempDir.h"

using engine::UserDefault;
using Key = engine::EventKeyboard::KeyCode;

namespace {

// The result goes into a shell command line, where single quotes keep a path with spaces together
// as one argument. Nothing is escaped, so s must not contain a single quote itself.
std::string quote(const std::string& s) {
    return "'" + s + "'";
}

// Tests set the locale and flags first, then call open() and openPackage(), and answer() where a
// popup is up; browserOpened() then tells where the tap has led.
class TitleStripPopups : public ::testing::Test {
protected:
    void SetUp() override {
        MyResources::getInstance();
        std::ofstream(dir.file("items.json")) << "{\"items\": []}";
        // The cross-promoted app's package: the animals puzzles under its name.
        const std::string build = std::string(PULO_BINARY_DIR) + "/pkgtool build " +
                                  quote(std::string(PULO_BINARY_DIR) + "/packages/stage/animals") + " " +
                                  quote(dir.file("fendal_1.pkg")) + " fendal_1";
        // A fatal failure in SetUp keeps gtest from running the test body, so no test goes on
        // without the built package.
        ASSERT_EQ(0, std::system(build.c_str()));
        java.addUtils("isAppInstalled", "(Ljava/lang/String;)Z", platform::JavaValue(false));
        java.addUtils("installApp", "(Ljava/lang/String;)V");
        // This replaces the list UserData built, so it has to come before open(), which needs the
        // two names the tests tap to be on the strip.
        UserData::getInstance()->_pkgs = {"animals", "fendal_1", "more"};
    }
    void setLocale(const std::string& lang) { UserData::getInstance()->setLang(lang); }
    // The suffix is "_visited" or "_cancelled"; with "_cancelled" the keys run from
    // quillfen_1_cancelled to quillfen_6_cancelled.
    static void setAllPartners(const char* suffix) {
        for (int n = 1; n <= 6; ++n) store()->setBoolForKey("quillfen_" + std::to_string(n) + suffix, true);
    }
    static UserDefault* store() { return UserDefault::getInstance(); }

    // EXPECT is used because gtest's ASSERT needs a void function; callers check the returned
    // pointer for null instead.
    TitleScene* open() {
        EXPECT_TRUE(harness.runScene(TitleScene::createScene()));
        return harness.findByType<TitleScene>();
    }
    // Opens the named strip package as a tap does; lets a popup finish its opening.
    void openPackage(TitleScene* title, const std::string& name) {
        for (const auto& pkg : title->getPackages()) {
            if (pkg->_name != name) continue;
            title->openPackage(pkg);
            harness.step(30);
            return;
        }
        ADD_FAILURE() << name << " is not on the strip";
    }
    // OK is the pad's enter key, Cancel the back key.
    void answer(bool ok) {
        harness.keyTap(ok ? Key::KEY_KP_ENTER : Key::KEY_BACK);
        harness.step(30);
    }
    // A running transition has to end before the search, or the package screen might not be in
    // place yet. A null result means that the tap did not lead to the package.
    bool browserOpened() {
        harness.stepUntilTransitionDone();
        harness.step(2);
        return harness.findByType<PackageScene>() != nullptr;
    }
    long logCount(const std::string& line) const {
        const auto lines = log.lines();
        return std::count(lines.begin(), lines.end(), line);
    }
    static bool sheetLoaded(const char* plist) {
        return engine::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded(plist);
    }

    // Members are destroyed in reverse order, so the harness and its scenes go while the fake Java
    // side, the directory and the log still exist.
    testing_support::CapturedLog log;
    testing_support::TempDir dir;
    testing_support::FakeJava java;
    engine::test::Harness harness;
};

}  // namespace

// The store holds no partner flags yet, so the tap on animals brings the offer. Cancel marks all
// six partners, not just one, and then carries on to the package that was tapped.
TEST_F(TitleStripPopups, KoreanOffersThePartnersOnceCancelOpensTheTappedPackage) {
    setLocale("ko");
    TitleScene* title = open();
    ASSERT_NE(nullptr, title);
    openPackage(title, "animals");
    ASSERT_EQ(1u, Popup::getPopups().size());
    EXPECT_TRUE(sheetLoaded("pulo2.plist"));
    answer(false);
    EXPECT_FALSE(sheetLoaded("pulo2.plist"));
    for (int n = 1; n <= 6; ++n)
        EXPECT_TRUE(store()->getBoolForKey("quillfen_" + std::to_string(n) + "_cancelled")) << n;
    ASSERT_TRUE(browserOpened());
    // With -1 as the default, 0 proves that a page was really stored for animals.
    EXPECT_EQ(0, store()->getIntegerForKey("animals.page", -1));

    // Never again, even in a new title screen.
    title = open();
    ASSERT_NE(nullptr, title);
    openPackage(title, "animals");
    EXPECT_TRUE(Popup::getPopups().empty());
    EXPECT_TRUE(browserOpened());
}

TEST_F(TitleStripPopups, KoreanPartnerOkGoesToTheCatalogueAndAsksAgainNextTime) {
    setLocale("ko");
    TitleScene* title = open();
    ASSERT_NE(nullptr, title);
    openPackage(title, "animals");
    ASSERT_EQ(1u, Popup::getPopups().size());
    answer(true);
    EXPECT_FALSE(sheetLoaded("pulo2.plist"));
    EXPECT_FALSE(store()->getBoolForKey("quillfen_1_cancelled"));
    EXPECT_FALSE(browserOpened()) << "the catalogue screen, not the package";
    EXPECT_NE(nullptr, harness.findByType<ShopScene>());
    title = open();
    ASSERT_NE(nullptr, title);
    openPackage(title, "animals");
    EXPECT_EQ(1u, Popup::getPopups().size());
}

// Five partners are visited and number 4 has both flags false; that one alone is enough to bring
// the offer.
TEST_F(TitleStripPopups, OnePartnerNeitherTakenNorDeclinedIsEnoughForTheOffer) {
    setLocale("ko");
    setAllPartners("_visited");
    store()->setBoolForKey("quillfen_4_visited", false);
    store()->setBoolForKey("quillfen_4_cancelled", false);
    TitleScene* title = open();
    ASSERT_NE(nullptr, title);
    openPackage(title, "animals");
    EXPECT_EQ(1u, Popup::getPopups().size());
}

TEST_F(TitleStripPopups, KoreanCrossPromotionAsksEachTimeCancelOpensNothingOkInstalls) {
    setLocale("ko");
    // With every partner declined the partner offer does not come first, so the one popup counted
    // below is the promotion.
    setAllPartners("_cancelled");
    TitleScene* title = open();
    ASSERT_NE(nullptr, title);
    // Cancel leaves the title screen in place, so the same title pointer serves for both rounds
    // and for the OK afterwards.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        openPackage(title, "fendal_1");
        ASSERT_EQ(1u, Popup::getPopups().size());
        EXPECT_TRUE(sheetLoaded("fendal.plist"));
        answer(false);
        EXPECT_TRUE(Popup::getPopups().empty());
        EXPECT_FALSE(sheetLoaded("fendal.plist"));
        EXPECT_FALSE(browserOpened());
    }
    EXPECT_EQ(2, logCount("GA.logEvent: Promotion:Ask"));
    EXPECT_TRUE(java.callsOf("installApp").empty());

    openPackage(title, "fendal_1");
    answer(true);
    EXPECT_EQ(1, logCount("GA.logEvent: Promotion:Install"));
    const auto installs = java.callsOf("installApp");
    ASSERT_EQ(1u, installs.size());
    ASSERT_EQ(1u, installs[0].args.size());
    EXPECT_EQ(platform::JavaValue(std::string("com.corvu.fendal")), installs[0].args[0]);
    EXPECT_FALSE(browserOpened());
}

TEST_F(TitleStripPopups, KoreanCrossPromotionStaysAwayWhenTheAppIsInstalled) {
    // This second registration takes the place of the false answer from SetUp and must come before
    // the tap that depends on it.
    java.addUtils("isAppInstalled", "(Ljava/lang/String;)Z", platform::JavaValue(true));
    setLocale("ko");
    setAllPartners("_cancelled");
    TitleScene* title = open();
    ASSERT_NE(nullptr, title);
    openPackage(title, "fendal_1");
    EXPECT_TRUE(Popup::getPopups().empty());
    EXPECT_TRUE(browserOpened());
}

// No partner flag is set, a state that brings the partner offer in Korean. Here both taps open the
// package straight away.
TEST_F(TitleStripPopups, OtherLocalesShowNeitherPopup) {
    for (const char* lang : {"en", "ja"}) {
        SCOPED_TRACE(lang);
        setLocale(lang);
        for (const char* name : {"animals", "fendal_1"}) {
            SCOPED_TRACE(name);
            // A tap that worked has left the title for the package screen, so each name needs a
            // new title.
            TitleScene* title = open();
            ASSERT_NE(nullptr, title);
            openPackage(title, name);
            EXPECT_TRUE(Popup::getPopups().empty());
            EXPECT_TRUE(browserOpened());
        }
    }
    EXPECT_EQ(0, logCount("GA.logEvent: Promotion:Ask"));
    EXPECT_FALSE(store()->getBoolForKey("quillfen_1_cancelled"));
}
