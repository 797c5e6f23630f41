// The catalogue and user-puzzles screens end to end: the real game screens with WebKit pages in an
// X display of its own (Xvfb), against the loopback stand-in of the maker's site.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "Classes/Downloader.h"
#include "Classes/GameScene.h"
#include "Classes/LoadingOverlay.h"
#include "Classes/MessageQueue.h"
#include "Classes/MyResources.h"
#include "Classes/Package.h"
#include "Classes/Popup.h"
#include "Classes/ShopScene.h"
#include "Classes/TitleScene.h"
#include "Classes/UserData.h"
#include "Classes/UserPuzzlesScene.h"
#include "Classes/WebViewScene.h"
#include "Classes/logic/Board.h"
#include "Classes/logic/PuzzleCode.h"
#include "desktop/webkit/WebKitWebView.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/Transition.h"
#include "engine/base/UserDefault.h"
#include "platform/WebView.h"
#include "tests/support/Harness.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestServer.h"
#include "tests/webkit/XvfbDisplay.h"

namespace {

// Each test gets a server, an SDL window and a game harness of its own. SetUp points the game at
// the server through the environment and installs the web views in the window. A test then runs a
// screen and polls through waitFor, since pages, messages and scene changes arrive over many
// frames.
class WebScreensEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testing_support::xvfbDisplay().isRunning()) << "Xvfb did not start";
        ASSERT_TRUE(server.isRunning());
        setenv("PULO_SERVER_URL", server.baseUrl().c_str(), 1);
        setenv("PULO_APP_URL", server.baseUrl().c_str(), 1);
        ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_VIDEO)) << SDL_GetError();
        window = SDL_CreateWindow("web screens", 0, 0, 360, 640, SDL_WINDOW_SHOWN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        ASSERT_TRUE(desktop::WebKitWebViews::install(window));
        MessageQueue::getInstance();
        MyResources::getInstance();
    }
    // gtest calls this even after a failed assertion in SetUp, so the window may still be null.
    // The harness goes first, while the web views are still installed; a last pump lets GTK handle
    // what that left behind, and the window is destroyed only after the uninstall.
    void TearDown() override {
        harness.reset();
        desktop::WebKitWebViews::pump();
        desktop::WebKitWebViews::uninstall();
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        unsetenv("PULO_SERVER_URL");
        unsetenv("PULO_APP_URL");
    }

    // Game frames and GTK until done() or 30 s.
    bool waitFor(const std::function<bool()>& done, int ms = 30000) {
        // The condition is tested before the deadline, so one that already holds succeeds without
        // running a frame. A condition that is never true makes this a plain wait: with 300 ms,
        // frames run for that long and the result is false.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            desktop::WebKitWebViews::pump();
            SDL_PumpEvents();
            harness->step();
            // The pause leaves processor time to WebKit's own processes and limits the loop to 200
            // rounds a second.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    // The page screen once its page has loaded and titled the bar.
    WebViewScene* loadedPage() {
        WebViewScene* page = nullptr;
        const std::string loading = MyResources::getInstance()->getString("loading");
        // During a transition the result is reset to null, so a screen still sliding in is not
        // returned. The wait's result is not used: after a timeout callers get null or a screen
        // whose bar still shows the loading text.
        waitFor([&] {
            page = harness->director()->isInTransition() ? nullptr : harness->findByType<WebViewScene>();
            return page && page->getTitleLabel() && page->getTitleLabel()->getString() != loading;
        });
        return page;
    }

    testing_support::TempDir dir;
    testing_support::TestServer server{std::string(PULO_BINARY_DIR) + "/site"};
    SDL_Window* window = nullptr;
    // Held by pointer so that TearDown can destroy it before the members around it. 360 x 640
    // matches the window, half the 720 x 1280 design size.
    std::unique_ptr<engine::test::Harness> harness =
        std::make_unique<engine::test::Harness>(engine::Size(360, 640), engine::Size(720, 1280));
};

// The catalogue's item page loads in WebKit; its "download" link's message reaches the screen,
// which marks the item taken and adds the package; back on the title screen it is on the strip.
TEST_F(WebScreensEndToEnd, ACatalogueDownloadPutsThePackageOnTheStrip) {
    UserData::getInstance()->loadPkgs();
    ASSERT_TRUE(harness->runScene(ShopScene::createScene()));
    ShopScene* shop = harness->findByType<ShopScene>();
    ASSERT_NE(nullptr, shop);
    ASSERT_TRUE(waitFor([&] { return !shop->getCells().empty() && !harness->findByType<LoadingOverlay>(); }));
    const std::string id = shop->getItems().at(0).id;

    engine::Node* cell = shop->getCells().at(0);
    // The point is given in the cell's own coordinates and converted, so the tap does not depend
    // on where the list places the cell.
    harness->tap(cell->convertToWorldSpace(engine::Vec2(100, 100)));
    WebViewScene* page = loadedPage();
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(server.url("/pulo/items/" + id + ".html?lang=en"), page->getUrl());

    page->getWebView()->evaluateJS("document.getElementById('download').click()");
    // The script's click returns before the message is handled, so the stored flag is polled; for
    // an id "pkg_sample" its key would be "pkg_sample_visited".
    ASSERT_TRUE(waitFor(
        [&] { return engine::UserDefault::getInstance()->getBoolForKey((id + "_visited").c_str()); }));
    ASSERT_TRUE(waitFor([&] { return !harness->findByType<WebViewScene>() && !Popup::getPopups().empty(); }));
    for (Popup* p : harness->findAllByType<Popup>()) p->hide(true, true);
    waitFor([] { return false; }, 300);

    shop->menuBackCallback(nullptr);
    ASSERT_TRUE(waitFor([&] { return harness->findByType<TitleScene>() != nullptr; }));
    TitleScene* title = harness->findByType<TitleScene>();
    // The strip is polled because the title screen can be found before the package is on it.
    EXPECT_TRUE(waitFor([&] {
        for (const auto& p : title->getPackages())
            if (p->_name == id) return true;
        return false;
    }));
}

// A puzzle uploaded to the site is listed on the user-puzzles page; its "play" link opens it in
// the play screen.
TEST_F(WebScreensEndToEnd, AUserPuzzlesPlayLinkOpensThePuzzle) {
    Board cells = Board::fromRows({"##........", "#.........", "..........", "..........", "..........",
                                   "..........", "..........", "..........", "..........", ".........#"});
    const std::string code = PuzzleCode::encode(cells);
    // An empty scene gives the wait below frames to run and pushScene a scene to slide over.
    ASSERT_TRUE(harness->runScene(engine::Scene::create()));
    bool posted = false;
    // A failed post leaves the flag false, so it shows up as a timeout of the wait.
    Downloader::getInstance()->post(
        server.url("/upload-puzzle"), {{"img", code}, {"caption", "Corners"}, {"name", "Ann"}},
        [&](bool ok, const std::shared_ptr<Downloader::Response>&) { posted = ok; });
    ASSERT_TRUE(waitFor([&] { return posted; }));

    harness->director()->pushScene(engine::TransitionSlideInR::create(0.2f, UserPuzzlesScene::createScene()));
    WebViewScene* page = loadedPage();
    ASSERT_NE(nullptr, page);
    page->getWebView()->evaluateJS("document.getElementById('p-" + code +
                                   "').querySelector('a.play').click()");
    ASSERT_TRUE(waitFor([&] {
        return harness->findByType<GameScene>() != nullptr && !harness->director()->isInTransition();
    }));
    // The puzzle's code is its name here, not the caption "Corners" it was uploaded with.
    EXPECT_EQ(code, harness->findByType<GameScene>()->getPuzzleName());
}

}  // namespace
