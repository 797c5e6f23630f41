// The desktop game service's boxes as a new player meets them: the sign-in box of the first start
// comes once the title screen is on the screen, in the player's language; the achievements box
// names each package with its steps out of its puzzles; clicks made while a box is open never
// reach the game.
#include <SDL.h>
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
#include "Classes/TitleScene.h"
#include "Classes/UserData.h"
#include "desktop/DesktopGameService.h"
#include "desktop/DesktopPlatform.h"
#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "platform/JniHelper.h"
#include "platform/gpg/Backend.h"
#include "platform/gpg/DesktopService.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/Harness.h"
#include "tests/support/ServiceFrames.h"
#include "tests/support/TempDir.h"

namespace {

struct Shown {
    desktop::MessageBox box;
    unsigned int framesDrawn = 0;
    bool titleCurrent = false;
};

class GameServiceBoxesThreads : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_EVENTS));
        setenv("PULO_PLAYER", "tester", 1);
        setenv("PULO_CLOUD_DIR", (root.path() + "cloud/").c_str(), 1);
        setenv("PULO_SERVER_URL", "http://127.0.0.1:9", 1);
        UserData::destroyInstance();
        GooglePlayGame::destroyInstance();
        testing_support::resetEngineFiles(data());
        std::ofstream(data() + "items.json") << "{\"items\": []}";
        UserData::getInstance()->setLang("ko");
        MyResources::getInstance()->initLocale();
        MessageQueue::getInstance();
        desktop::setMessageBoxShower([this](const desktop::MessageBox& box) {
            Shown s;
            s.box = box;
            s.framesDrawn = h.director()->getTotalFrames();
            s.titleCurrent = TitleScene::getCurrentTitleScene() != nullptr;
            shown.push_back(s);
            // A click beside the box, on the game's window, while it is open.
            SDL_Event click{};
            click.type = SDL_MOUSEBUTTONDOWN;
            click.button.button = SDL_BUTTON_LEFT;
            SDL_PushEvent(&click);
            return answer;
        });
        desktop::installGameService(data());
        delete engine::Application::getInstance();
        appInit(nullptr, nullptr);
    }
    void TearDown() override {
        desktop::setMessageBoxShower(nullptr);
        GooglePlayGame::destroyInstance();
        gpg::InstallServiceFactory(nullptr);
        platform::JniHelper::clearRegistry();
        UserData::getInstance()->setLang("");
        MyResources::getInstance()->initLocale();
        unsetenv("PULO_PLAYER");
        unsetenv("PULO_CLOUD_DIR");
        unsetenv("PULO_SERVER_URL");
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
    std::string data() const { return root.path() + "data/"; }
    static std::string text(const char* key) { return MyResources::getInstance()->getString(key); }
    static bool anInputEventIsQueued() {
        SDL_PumpEvents();
        return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_MULTIGESTURE) > 0;
    }

    testing_support::TempDir root;
    testing_support::CapturedLog log;
    engine::test::Harness h;
    std::vector<Shown> shown;
    int answer = 1;
};

}  // namespace

TEST_F(GameServiceBoxesThreads, TheSignInBoxComesOverTheDrawnTitleInThePlayersLanguage) {
    h.step();
    ASSERT_TRUE(h.runScene(TitleScene::createScene()));
    // Asked on the title's entry, shown only between frames, once that frame has been drawn.
    EXPECT_TRUE(shown.empty());
    h.step();
    desktop::showPendingBoxes();
    ASSERT_EQ(1u, shown.size());
    EXPECT_GE(shown[0].framesDrawn, 1u);
    EXPECT_TRUE(shown[0].titleCurrent);
    EXPECT_EQ(text("gpg"), shown[0].box.title);
    std::string ask = text("gpg_signin_ask");
    ask.replace(ask.find("{player}"), 8, "tester");
    EXPECT_EQ(ask, shown[0].box.text);
    EXPECT_EQ((std::vector<std::string>{text("gpg_cancel"), text("gpg_signin")}), shown[0].box.buttons);
    EXPECT_FALSE(anInputEventIsQueued()) << "the click made while the box was open";
    ASSERT_TRUE(testing_support::pumpUntil(h, [] { return GooglePlayGame::getInstance()->isSignedIn(); }));
    ASSERT_TRUE(testing_support::pumpUntil(h, [] { return UserData::getInstance()->_gpgName == "tester"; }));
}

TEST_F(GameServiceBoxesThreads, TheAchievementsBoxNamesEachPackageWithItsStepsOutOfItsPuzzles) {
    h.step();
    ASSERT_TRUE(h.runScene(TitleScene::createScene()));
    h.step();
    desktop::showPendingBoxes();
    ASSERT_TRUE(testing_support::pumpUntil(h, [] { return GooglePlayGame::getInstance()->isSignedIn(); }));
    GooglePlayGame::getInstance()->setStepsAtLeast("animals", 3);
    const std::string stored =
        root.path() + "cloud/" + gpg::DesktopService::playerIdFor("tester") + "/achievements";
    ASSERT_TRUE(testing_support::pumpUntil(h, [&] {
        return engine::FileUtils::getInstance()->getStringFromFile(stored).find(" 3\n") != std::string::npos;
    }));
    GooglePlayGame::getInstance()->showAchievements();
    desktop::showPendingBoxes();
    ASSERT_EQ(2u, shown.size());
    Package animals("animals", true);
    std::string line = text("gpg_steps");
    line.replace(line.find("{name}"), 6, animals._title);
    line.replace(line.find("{steps}"), 7, "3");
    line.replace(line.find("{total}"), 7, std::to_string(animals._puzzleCount));
    EXPECT_EQ(line + "\n", shown[1].box.text);
    EXPECT_EQ(std::string::npos, shown[1].box.text.find("CgkI"));
    EXPECT_EQ(text("gpg_achievements"), shown[1].box.title);
    EXPECT_EQ((std::vector<std::string>{text("gpg_close")}), shown[1].box.buttons);
    EXPECT_FALSE(anInputEventIsQueued());
}
