// The desktop game service's boxes as a new player meets them: the sign-in box of the first start
// is a popup over the title screen, in the player's language, and holds the input while it is
// open; the achievements box names each package with its steps out of its puzzles.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Classes/AppInit.h"
#include "Classes/GooglePlayGame.h"
#include "Classes/MessageQueue.h"
#include "Classes/MyResources.h"
#include "Classes/Package.h"
#include "Classes/Popup.h"
#include "Classes/SettingsPopup.h"
#include "Classes/TitleScene.h"
#include "Classes/UserData.h"
#include "desktop/DesktopGameService.h"
#include "desktop/DesktopService.h"
#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/base/FileUtils.h"
#include "platform/JniHelper.h"
#include "platform/gpg/Backend.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/Harness.h"
#include "tests/support/ServiceFrames.h"
#include "tests/support/TempDir.h"

namespace {

// Each test gets its own directory tree: data/ holds the game's writable files and cloud/ what the
// service stores. The members are destroyed in reverse order, so the harness goes first and the
// directory last.
class GameServiceBoxesThreads : public ::testing::Test {
protected:
    // The environment and the data directory are in place before the singletons are built again,
    // and the service is installed before appInit. The catalogue written here lists no items, so
    // the title screen has no package to fetch from it.
    void SetUp() override {
        setenv("PULO_PLAYER", "tester", 1);
        setenv("PULO_CLOUD_DIR", (root.path() + "cloud/").c_str(), 1);
        setenv("PULO_SERVER_URL", "http://127.0.0.1:9", 1);
        // Dropping both instances makes the next getInstance build new ones, so a player or a
        // sign-in left by an earlier test does not carry over.
        UserData::destroyInstance();
        GooglePlayGame::destroyInstance();
        testing_support::resetEngineFiles(data());
        std::ofstream(data() + "items.json") << "{\"items\": []}";
        UserData::getInstance()->setLang("ko");
        MyResources::getInstance()->initLocale();
        MessageQueue::getInstance();
        desktop::installGameService(data());
        // Deleting a null pointer does nothing in C++, so this also works when no application
        // exists yet.
        delete engine::Application::getInstance();
        appInit(nullptr, nullptr);
    }
    // The game's side of the service is destroyed before the factory is taken away, and the
    // variables are unset last.
    void TearDown() override {
        // What the sign-in started on the service's thread (the player, the snapshot) ends first.
        if (GooglePlayGame::getInstance()->isSignedIn()) {
            // EXPECT and not ASSERT: a failed ASSERT would return from here and skip the rest of
            // the tear-down, leaving the factory and variables to the next test.
            EXPECT_TRUE(testing_support::pumpUntil(h, [this] { return signInSettled(); }));
        }
        GooglePlayGame::destroyInstance();
        gpg::InstallServiceFactory(nullptr);
        platform::JniHelper::clearRegistry();
        UserData::getInstance()->setLang("");
        MyResources::getInstance()->initLocale();
        unsetenv("PULO_PLAYER");
        unsetenv("PULO_CLOUD_DIR");
        unsetenv("PULO_SERVER_URL");
    }
    std::string data() const { return root.path() + "data/"; }
    // Being signed in is not enough to go by: the player's name and the snapshots arrive
    // separately, so both have to be there.
    bool signInSettled() {
        return UserData::getInstance()->_gpgName == "tester" &&
               log.contains("GooglePlayGame::onAuthActionFinished: snapshots loaded");
    }
    // Expected texts are looked up by key in the same resources the game uses, so the comparisons
    // follow the language set in SetUp.
    static std::string text(const char* key) { return MyResources::getInstance()->getString(key); }
    // The texts of the top popup.
    std::vector<std::string> popupTexts() {
        std::vector<std::string> all;
        // With no popup open the list is empty, so a later has() fails its check instead of
        // reading back() of an empty vector.
        if (Popup::getPopups().empty()) return all;
        for (engine::Label* l : h.findAllByType<engine::Label>(Popup::getPopups().back()))
            all.push_back(l->getString());
        return all;
    }
    // Matches a whole label text, not a part of one.
    static bool has(const std::vector<std::string>& all, const std::string& s) {
        return std::find(all.begin(), all.end(), s) != all.end();
    }
    // The first start: the title screen enters, its sign-in asks, the popup is up.
    Popup* firstStartSignInPopup() {
        // Returns null when the scene does not run or no box comes within 60 frames. The callers
        // assert on it, because gtest's ASSERT macros need a function that returns void.
        h.step();
        if (!h.runScene(TitleScene::createScene())) return nullptr;
        for (int i = 0; i < 60 && Popup::getPopups().empty(); ++i) h.step();
        if (Popup::getPopups().empty()) return nullptr;
        h.step(30);  // its opening
        return Popup::getPopups().back();
    }
    // For tests that need a signed-in player: answers the box with yes, then waits until name and
    // snapshots are in.
    void signIn() {
        Popup* popup = firstStartSignInPopup();
        ASSERT_NE(nullptr, popup);
        popup->hide(true, false);
        ASSERT_TRUE(testing_support::pumpUntil(h, [this] { return signInSettled(); }));
    }

    testing_support::TempDir root;
    testing_support::CapturedLog log;
    engine::test::Harness h;
};

}  // namespace

TEST_F(GameServiceBoxesThreads, TheSignInBoxIsAPopupOverTheTitleInThePlayersLanguageThatHoldsTheInput) {
    Popup* popup = firstStartSignInPopup();
    ASSERT_NE(nullptr, popup);
    ASSERT_NE(nullptr, TitleScene::getCurrentTitleScene());
    // The popup hangs directly on the running scene, not on a layer inside the title screen.
    EXPECT_EQ(h.director()->getRunningScene(), popup->getParent());
    std::string ask = text("gpg_signin_ask");
    // The placeholder "{player}" is 8 characters long, so all of it is replaced. If the text had
    // no placeholder, find would give npos and replace would throw std::out_of_range.
    ask.replace(ask.find("{player}"), 8, "tester");
    const std::vector<std::string> shown = popupTexts();
    EXPECT_TRUE(has(shown, ask));
    EXPECT_TRUE(has(shown, text("gpg")));

    // A tap on the settings button beneath the box does nothing while it is open.
    const engine::Vec2 settings(720 - 56, 1280 - 53);
    // The point is (664, 1227); the same one is tapped again at the end, so the open box is the
    // only difference between the two taps.
    h.tap(settings);
    h.step(40);
    EXPECT_EQ(nullptr, h.findByType<SettingsPopup>());
    EXPECT_FALSE(GooglePlayGame::getInstance()->isSignedIn());
    // The tap must not have closed the sign-in box either.
    ASSERT_EQ(1u, Popup::getPopups().size());

    // The first argument is the player's answer: true here signs in, false in the next test leaves
    // the player signed out.
    popup->hide(true, false);
    ASSERT_TRUE(testing_support::pumpUntil(h, [this] { return signInSettled(); }));
    EXPECT_TRUE(GooglePlayGame::getInstance()->isSignedIn());
    // The box can outlast the sign-in while it closes, and until the list is empty it could still
    // take the next tap.
    ASSERT_TRUE(testing_support::pumpUntil(h, [] { return Popup::getPopups().empty(); }));
    // The box gone, the same tap opens the settings.
    h.tap(settings);
    EXPECT_TRUE(testing_support::pumpUntil(
        h, [this] { return h.findByType<SettingsPopup>() != nullptr; }, 120));
}

// Declining has to reach the game as a refused authorisation, which the log line shows; a missing
// sign-in alone could also mean that no answer had arrived. TearDown then has no sign-in to wait
// for.
TEST_F(GameServiceBoxesThreads, ALeftOrCancelledSignInBoxLeavesThePlayerSignedOut) {
    Popup* popup = firstStartSignInPopup();
    ASSERT_NE(nullptr, popup);
    popup->hide(false, false);
    h.step(60);
    EXPECT_FALSE(GooglePlayGame::getInstance()->isSignedIn());
    EXPECT_TRUE(log.contains("GooglePlayGame::onAuthActionFinished: ERROR_NOT_AUTHORIZED"));
}

// Opens the box twice: first with no steps recorded, then with three for one package.
TEST_F(GameServiceBoxesThreads, TheAchievementsBoxNamesEachPackageWithItsStepsOutOfItsPuzzles) {
    signIn();
    ASSERT_TRUE(Popup::getPopups().empty() ||
                testing_support::pumpUntil(h, [] { return Popup::getPopups().empty(); }));
    GooglePlayGame::getInstance()->showAchievements();
    for (int i = 0; i < 60 && Popup::getPopups().empty(); ++i) h.step();
    h.step(30);
    EXPECT_TRUE(has(popupTexts(), text("gpg_no_achievements")));
    Popup::getPopups().back()->hide(true, true);
    // The first box has to leave the list before the next is asked for, or the waiting loop below
    // would end at once on the old one.
    h.step(5);

    GooglePlayGame::getInstance()->setStepsAtLeast("animals", 3);
    const std::string stored =
        root.path() + "cloud/" + gpg::DesktopService::playerIdFor("tester") + "/achievements";
    // The steps reach the stored file some frames after the call, so the file is polled until a
    // line ends in 3. Opening the box earlier could show the old state.
    ASSERT_TRUE(testing_support::pumpUntil(h, [&] {
        return engine::FileUtils::getInstance()->getStringFromFile(stored).find(" 3\n") != std::string::npos;
    }));
    GooglePlayGame::getInstance()->showAchievements();
    for (int i = 0; i < 60 && Popup::getPopups().empty(); ++i) h.step();
    h.step(30);
    // Title and puzzle count are read from the package itself, so the expected line follows the
    // shipped data.
    Package animals("animals", true);
    std::string line = text("gpg_steps");
    // Each placeholder is searched for again after the one before it was replaced, since a title
    // of another length moves the rest. The lengths 6, 7 and 7 include the braces.
    line.replace(line.find("{name}"), 6, animals._title);
    line.replace(line.find("{steps}"), 7, "3");
    line.replace(line.find("{total}"), 7, std::to_string(animals._puzzleCount));
    const std::vector<std::string> shown = popupTexts();
    EXPECT_TRUE(has(shown, line)) << line;
    EXPECT_TRUE(has(shown, text("gpg_achievements")));
    for (const std::string& s : shown) EXPECT_EQ(std::string::npos, s.find("CgkI")) << s;
}
