// Clicks on the game's part of a window that shows a page: the desktop app's own window and loop
// (DesktopGLView, the WebKit pages, the director's frames) in an X display of its own (Xvfb), with
// the pointer jumping as XTest moves it, straight from the page to the page bar's back button.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "Classes/MessageQueue.h"
#include "Classes/MyResources.h"
#include "Classes/WebViewScene.h"
#include "desktop/DesktopWindow.h"
#include "desktop/webkit/WebKitWebView.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Transition.h"
#include "platform/WebView.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestServer.h"
#include "tests/webkit/XvfbDisplay.h"

// Last: Xlib's macros.
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "tests/webkit/ChildWindows.h"

// Kept to the process's end, as the app keeps its window (see DesktopWindowTest).
desktop::DesktopGLView* g_pageBarWindow = nullptr;

namespace {

constexpr int kWidth = 360;
constexpr int kHeight = 640;

class PageBarClickTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testing_support::xvfbDisplay().isRunning()) << "Xvfb did not start";
        ASSERT_TRUE(server.isRunning());
        if (!g_pageBarWindow) {
            g_pageBarWindow = desktop::DesktopGLView::createWindow("page bar test", kWidth, kHeight);
            ASSERT_NE(nullptr, g_pageBarWindow);
            g_pageBarWindow->retain();
        }
        view = g_pageBarWindow;
        SDL_ShowWindow(view->sdlWindow());
        ASSERT_TRUE(desktop::WebKitWebViews::install(view->sdlWindow()));
        director = engine::Director::getInstance();
        director->setOpenGLView(view);
        director->getOpenGLView()->setDesignResolutionSize(720.f, 1280.f,
                                                           engine::GLView::ResolutionPolicy::FIXED_HEIGHT);
        MessageQueue::getInstance();
        MyResources::getInstance();
        base = engine::Scene::create();
        director->runWithScene(base);
        frames(10);
    }
    void TearDown() override {
        desktop::WebKitWebViews::pump();
        engine::Director::destroyInstance();
        desktop::WebKitWebViews::pump();
        desktop::WebKitWebViews::uninstall();
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    void frame() {
        desktop::WebKitWebViews::pump();
        director->mainLoop(1.f / 60.f);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    bool waitFor(const std::function<bool()>& done, int ms = 20000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            frame();
        }
        return true;
    }
    bool pageShown() {
        XWindowAttributes a{};
        return testing_support::mappedChildWindow(view->sdlWindow(), &a);
    }
    // Pushes a page screen and waits until its page shows.
    void openPage() {
        director->pushScene(engine::TransitionSlideInR::create(
            0.2f, WebViewScene::createScene(server.url("/social?lang=en"), nullptr)));
        ASSERT_TRUE(
            waitFor([&] { return director->getRunningScene() != base && !director->isInTransition(); }));
        ASSERT_TRUE(waitFor([&] { return pageShown(); })) << "the page never showed";
        frames(20);
    }
    bool backOnBase() {
        return waitFor([&] { return director->getRunningScene() == base && !director->isInTransition(); },
                       3000);
    }

    // The pointer jumps to a point of the window (pixels) and clicks there.
    void clickAt(int x, int y) {
        Display* display = testing_support::x11DisplayOf(view->sdlWindow());
        int rx = 0, ry = 0;
        Window unused = 0;
        XTranslateCoordinates(display, testing_support::x11WindowOf(view->sdlWindow()),
                              DefaultRootWindow(display), x, y, &rx, &ry, &unused);
        XTestFakeMotionEvent(display, -1, rx, ry, CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
        frames(30);
    }
    void typeEscape() {
        Display* display = testing_support::x11DisplayOf(view->sdlWindow());
        const KeyCode code = XKeysymToKeycode(display, XK_Escape);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        XFlush(display);
    }
    void clickIntoThePage() { clickAt(kWidth / 2, kHeight / 2); }
    // The bar's back button: (50, 53) in the 103-high bar at the top of the 720 x 1280 design.
    void clickBack() { clickAt(25, 26); }

    testing_support::TempDir dir;
    testing_support::TestServer server;
    desktop::DesktopGLView* view = nullptr;
    engine::Director* director = nullptr;
    engine::Scene* base = nullptr;
};

TEST_F(PageBarClickTest, TheBackButtonTakesAClickStraightFromThePage) {
    openPage();
    clickIntoThePage();
    clickBack();
    EXPECT_TRUE(backOnBase()) << "the click on the back button was lost";
}

TEST_F(PageBarClickTest, TheFirstClickAfterLeavingAPageWithEscapeCounts) {
    openPage();
    clickIntoThePage();
    typeEscape();
    ASSERT_TRUE(backOnBase()) << "Escape did not leave the page";
    openPage();
    clickBack();
    EXPECT_TRUE(backOnBase()) << "the first click on the next page's back button was lost";
}

}  // namespace
