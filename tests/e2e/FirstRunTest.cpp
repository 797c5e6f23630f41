// The main road from a fresh installation, started the way the desktop app starts: the launch hook
// against the loopback server, the first-run downloads (catalogue, then its package), a tap on the
// catalogue package in the strip, a tap on a puzzle, the puzzle solved by touches, and the way back
// to a browser that shows it cleared.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "Classes/AppInit.h"
#include "Classes/GameScene.h"
#include "Classes/HelpOverlay.h"
#include "Classes/LoadingOverlay.h"
#include "Classes/Package.h"
#include "Classes/PackageScene.h"
#include "Classes/ResultPopup.h"
#include "Classes/TitleScene.h"
#include "Classes/UserData.h"
#include "desktop/DesktopPlatform.h"
#include "engine/Application.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/ScrollView.h"
#include "engine/base/FileUtils.h"
#include "platform/JniHelper.h"
#include "tests/support/BoardTouches.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/Harness.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestServer.h"

using engine::Size;
using engine::Vec2;

namespace {

constexpr float kWidth = 720.f;
constexpr float kHeight = 1280.f;

std::string quote(const std::string& s) {
    return "'" + s + "'";
}

class FirstRunThreads : public ::testing::Test {
protected:
    void SetUp() override {
        // The served tree: the catalogue fixture with its pictures, plus the catalogue package's
        // archive (the animals puzzles under the catalogue id, whose password follows the name).
        std::error_code error;
        std::filesystem::copy(testing_support::TestServer::defaultRoot(), served.path(),
                              std::filesystem::copy_options::recursive, error);
        ASSERT_FALSE(error) << error.message();
        const std::string build = std::string(PULO_BINARY_DIR) + "/pkgtool build " +
                                  quote(std::string(PULO_BINARY_DIR) + "/packages/stage/animals") + " " +
                                  quote(served.file("pulo/pkg_sample.pkg")) + " pkg_sample";
        ASSERT_EQ(0, std::system(build.c_str()));
        server = std::make_unique<testing_support::TestServer>(served.path());
        ASSERT_TRUE(server->isRunning());
        setenv("PULO_SERVER_URL", server->baseUrl().c_str(), 1);
    }
    void TearDown() override {
        unsetenv("PULO_SERVER_URL");
        platform::JniHelper::clearRegistry();
    }

    // As desktop/main.cpp starts the game: the platform stand-ins, appInit, the launch hook.
    void launch() {
        desktop::PlatformConfig config;
        config.writableDir = dir.path();
        config.windowSize = [](int* w, int* h) {
            *w = static_cast<int>(kWidth);
            *h = static_cast<int>(kHeight);
        };
        desktop::installPlatform(config);
        appInit(nullptr, nullptr);
        ASSERT_NE(nullptr, engine::Application::getInstance());
        ASSERT_TRUE(engine::Application::getInstance()->applicationDidFinishLaunching());
    }

    // Frames until `done` holds, giving the downloader's threads time; false after maxFrames.
    template <class Done>
    bool stepUntil(Done done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            harness.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }

    int stripIndexOf(TitleScene* title, const std::string& name) const {
        const auto& pkgs = title->getPackages();
        for (size_t i = 0; i < pkgs.size(); ++i)
            if (pkgs[i]->_name == name) return static_cast<int>(i);
        return -1;
    }
    static Vec2 centreOf(engine::Node* n) {
        return n->convertToWorldSpace(Vec2(n->getContentSize().width / 2, n->getContentSize().height / 2));
    }
    // Drags the strip sideways (start to end, in steps) and lets it come to rest.
    void dragStrip(float fromX, float toX, float y) {
        const int steps = 12;
        harness.touchDown(0, Vec2(fromX, y));
        harness.step();
        for (int k = 1; k <= steps; ++k) {
            harness.touchMove(0, Vec2(fromX + (toX - fromX) * k / steps, y));
            harness.step();
        }
        harness.touchUp(0, Vec2(toX, y));
        harness.step(90);
    }
    testing_support::TempDir served{false};
    std::unique_ptr<testing_support::TestServer> server;
    testing_support::TempDir dir;
    engine::test::Harness harness{Size(kWidth, kHeight), Size::kZero};
    testing_support::CapturedLog log;
};

}  // namespace

TEST_F(FirstRunThreads, ACataloguePackageIsDownloadedOpenedFromTheStripPlayedAndShownCleared) {
    launch();
    engine::FileUtils* files = engine::FileUtils::getInstance();

    // First run: the catalogue, then its package, then the strip rebuilt with it.
    TitleScene* title = nullptr;
    ASSERT_TRUE(stepUntil(
        [&] {
            title = TitleScene::getCurrentTitleScene();
            return title && !title->isDownloadingPkgs() && stripIndexOf(title, "pkg_sample") >= 0 &&
                   !harness.findByType<LoadingOverlay>();
        },
        3000));
    EXPECT_TRUE(files->isFileExist(dir.file("items.json")));
    EXPECT_TRUE(files->isFileExist(dir.file("pkg_sample.pkg")));
    UserData* ud = UserData::getInstance();
    EXPECT_EQ(ud->_pkgs.size(), 80u) << "the catalogue's package before \"more\"";
    EXPECT_EQ(ud->_pkgs[ud->_pkgs.size() - 2], "pkg_sample");
    EXPECT_EQ(ud->_pkgUrls["pkg_sample"], server->url("/pulo/pkg_sample.pkg"));

    // The package's button, brought into view by dragging the strip.
    const int index = stripIndexOf(title, "pkg_sample");
    engine::Node* button = title->getPkgButtons().at(index);
    for (int attempt = 0; attempt < 4 && centreOf(button).x > kWidth - 120; ++attempt) {
        const float y = centreOf(button).y;
        dragStrip(600, std::max(40.f, 600 - (centreOf(button).x - kWidth / 2)), y);
    }
    Vec2 at = centreOf(button);
    ASSERT_GT(at.x, 60);
    ASSERT_LT(at.x, kWidth - 60);
    EXPECT_EQ(nullptr, harness.findByType<PackageScene>()) << "a drag only scrolls";

    harness.tap(at);
    PackageScene* browser = nullptr;
    ASSERT_TRUE(stepUntil([&] { return (browser = harness.findByType<PackageScene>()) != nullptr; }, 120));
    ASSERT_TRUE(harness.stepUntilTransitionDone());
    browser = harness.findByType<PackageScene>();
    ASSERT_NE(nullptr, browser);
    ASSERT_NE(nullptr, browser->getProgressLabel());
    EXPECT_EQ("0 / 12", browser->getProgressLabel()->getString());

    // The first puzzle.
    engine::Node* panel = harness.findByName("panel0");
    ASSERT_NE(nullptr, panel);
    harness.tap(panel->convertToWorldSpace(Vec2(70, 100)));
    // The first puzzle ever: the rules come first, swiped through to the play button.
    HelpOverlay* rules = nullptr;
    ASSERT_TRUE(stepUntil([&] { return (rules = harness.findByType<HelpOverlay>()) != nullptr; }, 60));
    harness.step(20);
    for (int page = 1; page < HelpOverlay::kPageCount; ++page) {
        const float y = kHeight / 2.f;
        harness.touchDown(0, Vec2(kWidth * 0.8f, y));
        harness.step();
        for (int k = 1; k <= 6; ++k) {
            harness.touchMove(0, Vec2(kWidth * (0.8f - 0.1f * k), y));
            harness.step();
        }
        harness.touchUp(0, Vec2(kWidth * 0.2f, y));
        harness.step(30);
    }
    harness.tap(centreOf(rules->getPlayButton()));
    GameScene* game = nullptr;
    ASSERT_TRUE(stepUntil([&] { return (game = harness.findByType<GameScene>()) != nullptr; }, 120));
    ASSERT_TRUE(harness.stepUntilTransitionDone());
    game = harness.findByType<GameScene>();
    ASSERT_NE(nullptr, game);
    EXPECT_EQ("pkg_sample", ud->_currentPkg);
    EXPECT_TRUE(game->getBoard().isEmpty());

    testing_support::solveByStrokes(harness, game);
    harness.step();
    ASSERT_TRUE(game->isCleared());

    // The result popup's OK leads back to the browser.
    ResultPopup* popup = nullptr;
    ASSERT_TRUE(stepUntil([&] { return (popup = harness.findByType<ResultPopup>()) != nullptr; }, 60));
    harness.step(60);  // the opening and the stars
    auto* menu = dynamic_cast<engine::Menu*>(popup->getContent()->getChildren().back());
    ASSERT_NE(nullptr, menu);
    harness.tap(centreOf(menu->getChildren().front()));
    ASSERT_TRUE(stepUntil([&] { return harness.findByType<PackageScene>() != nullptr; }, 120));
    ASSERT_TRUE(harness.stepUntilTransitionDone());
    browser = harness.findByType<PackageScene>();
    ASSERT_NE(nullptr, browser);

    // Cleared: the count, and the first panel's title no longer hidden.
    EXPECT_EQ("1 / 12", browser->getProgressLabel()->getString());
    panel = harness.findByName("panel0");
    ASSERT_NE(nullptr, panel);
    int hidden = 0;
    int titled = 0;
    for (auto* label : harness.findAllByType<engine::Label>(panel)) {
        hidden += label->getString() == "???";
        titled += !label->getString().empty() && label->getString() != "???";
    }
    EXPECT_EQ(0, hidden);
    EXPECT_GE(titled, 1);
    EXPECT_TRUE(files->isFileExist(dir.file("pkg_sample.plist")));
}
