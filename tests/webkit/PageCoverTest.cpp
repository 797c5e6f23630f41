// What the game draws over a web page covers it: the page is a native window above the game's
// drawing, so it steps aside while a popup, the busy overlay or a fullscreen ad is over it, and
// comes back after. Real WebKit pages in an X display of their own (Xvfb).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Classes/LoadingOverlay.h"
#include "Classes/MessageQueue.h"
#include "Classes/MyResources.h"
#include "Classes/Popup.h"
#include "Classes/WebViewScene.h"
#include "desktop/DesktopAds.h"
#include "platform/ProtocolAds.h"
#include "tests/support/Harness.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestServer.h"
#include "tests/webkit/GameWindow.h"
#include "tests/webkit/XvfbDisplay.h"

// Last: Xlib's macros.
#include "tests/webkit/ChildWindows.h"

namespace {

// Ad results are ignored, because the test judges only by whether the page's window is visible.
struct NoListener : platform::AdsListener {
    void onAdsResult(int, const char*) override {}
};

// SetUp returns with the page already on screen, so a later "hidden" result cannot come from a
// page that had not appeared yet.
class PageCoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testing_support::xvfbDisplay().isRunning()) << "Xvfb did not start";
        ASSERT_TRUE(server.isRunning());
        ASSERT_EQ("", window.open("page cover test", 360, 640));
        MessageQueue::getInstance();
        MyResources::getInstance();
        ASSERT_TRUE(h.runScene(WebViewScene::createScene(server.url("/social?lang=en"), nullptr)));
        ASSERT_TRUE(waitFor([&] { return pageShown(); })) << "the page never showed";
    }
    void TearDown() override {
        // The page's scene goes while the WebKit views are still installed; window.close() removes
        // them afterwards.
        h.runScene(engine::Scene::create());
        h.step();
        window.close();
    }

    bool waitFor(const std::function<bool()>& done, int ms = 20000) {
        return window.waitFor(
            done, [this] { h.step(); }, ms);
    }
    // Asks the X server instead of the game's own state: the page counts as shown while the game
    // window has a viewable child window.
    bool pageShown() {
        XWindowAttributes a{};
        return testing_support::mappedChildWindow(window.window, &a);
    }

    testing_support::TempDir dir;
    testing_support::TestServer server;
    engine::test::Harness h{engine::Size(360, 640), engine::Size(720.f, 1280.f)};
    testing_support::GameWindow window;
};

TEST_F(PageCoverTest, APopupTheBusyOverlayAndAFullscreenAdHideThePageUntilTheyGo) {
    MyResources* res = MyResources::getInstance();
    // Declared before `ads`, which is given its address, so it is destroyed after it.
    NoListener listener;
    desktop::HouseAdsOptions options;
    options.loadDelay = 0.f;
    desktop::HouseAds ads(options);
    ads.setAdsListener(&listener);
    ads.configDeveloperInfo({});

    struct Case {
        const char* what;
        std::function<void()> show;
        std::function<void()> close;
    };
    // Kept outside the table because the lambdas capture them by reference: `show` fills the
    // pointer that `close` uses later.
    Popup* popup = nullptr;
    LoadingOverlay* busy = nullptr;
    const std::vector<Case> cases = {
        {"a popup",
         [&] {
             popup = Popup::createWithText(res->getString("error_desc"), res->getString("error"),
                                           PopupButtons::OK);
             popup->show(nullptr);
         },
         [&] { popup->hide(true, true); }},
        {"the busy overlay",
         [&] {
             busy = LoadingOverlay::create(false);
             busy->show(nullptr);
         },
         [&] { busy->hide(true, true); }},
        {"a fullscreen ad",
         [&] {
             // The number asked for here and the "AdmobType" string below name the same ad type. A
             // failed ASSERT leaves only this lambda, so the loop below still goes on to its own
             // checks.
             ASSERT_TRUE(waitFor([&] { return ads.isLoaded(2); }));
             ads.showAds({{"AdmobType", "2"}}, 4);
         },
         [&] { h.tap(ads.closePoint()); }},
    };
    // The cases share one page, so each starts from the page the previous one uncovered. EXPECT is
    // used so that close() runs even when the page failed to hide, and the remaining cases still
    // get their turn.
    for (const Case& c : cases) {
        c.show();
        EXPECT_TRUE(waitFor([&] { return !pageShown(); }, 5000)) << c.what << " is drawn under the page";
        c.close();
        EXPECT_TRUE(waitFor([&] { return pageShown(); }, 5000)) << "the page stays hidden after " << c.what;
    }
}

}  // namespace
