#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "platform/WebView.h"
#include "tests/support/Harness.h"

using platform::RecordingWebViewBackend;
using platform::WebView;

namespace {

// Gives null if the view uses another kind of backend; the tests rely on the recording one being
// in place.
RecordingWebViewBackend* backendOf(WebView* w) {
    return dynamic_cast<RecordingWebViewBackend*>(w->getBackend());
}

}  // namespace

TEST(WebView, SchemeNavigationsAreReportedNotLoaded) {
    engine::test::Harness h;
    WebView* w = WebView::create();
    ASSERT_NE(w, nullptr);
    std::vector<std::string> events;
    w->setOnDidFinishLoading([&](WebView*, const std::string& url) { events.push_back("loaded " + url); });
    w->setOnJSCallback([&](WebView*, const std::string& url, const std::string& page) {
        events.push_back("js " + url + " from " + page);
    });
    w->setJavascriptInterfaceScheme("pulo");
    // No page is open yet, so the callback gets an empty page address and the event text ends
    // after "from ".
    backendOf(w)->navigate("pulo://before-any-page");
    w->loadURL("http://pulo.example.net/a");
    // A link with the registered scheme goes to the script callback along with the current page,
    // and does not enter the history.
    backendOf(w)->navigate("pulo://play/xyz");
    backendOf(w)->navigate("http://pulo.example.net/b");
    EXPECT_TRUE(w->canGoBack());
    // Going back reports the earlier page as loaded once more, which is why its address ends the
    // event list.
    w->goBack();
    EXPECT_FALSE(w->canGoBack());
    w->evaluateJS("start()");
    EXPECT_EQ(events, (std::vector<std::string>{
                          "js pulo://before-any-page from ", "loaded http://pulo.example.net/a",
                          "js pulo://play/xyz from http://pulo.example.net/a",
                          "loaded http://pulo.example.net/b", "loaded http://pulo.example.net/a"}));
    EXPECT_EQ(backendOf(w)->history(), std::vector<std::string>{"http://pulo.example.net/a"});
    // Only commands given through the view are logged; the navigations made on the backend itself
    // are not.
    EXPECT_EQ(backendOf(w)->calls(), (std::vector<std::string>{"setJavascriptInterfaceScheme pulo",
                                                               "loadURL http://pulo.example.net/a", "goBack",
                                                               "evaluateJS start()"}));
}

// The page covers the node's rectangle in window pixels (y down), follows the node, and is hidden
// when the node is hidden or leaves the stage.
TEST(WebView, BackendFollowsTheNodeOnScreen) {
    engine::test::Harness h(engine::Size(360.f, 640.f), engine::Size(720.f, 1280.f));
    auto* scene = engine::Scene::create();
    WebView* w = WebView::create();
    w->setAnchorPoint(engine::Vec2(0.f, 0.f));
    w->setPosition(engine::Vec2(0.f, 0.f));
    // Leaves 103 design units free at the top. At half scale that is a gap of 51.5 pixels and a
    // height of (1280 - 103) / 2 = 588.5.
    w->setContentSize(engine::Size(720.f, 1280.f - 103.f));
    scene->addChild(w);
    ASSERT_TRUE(h.runScene(scene));
    h.step();
    EXPECT_EQ(backendOf(w)->screenRect(), engine::Rect(0.f, 51.5f, 360.f, 588.5f));
    // 100 design units move the page 50 pixels; the top edge stays where it was.
    w->setPosition(engine::Vec2(100.f, 0.f));
    h.step();
    EXPECT_EQ(backendOf(w)->screenRect(), engine::Rect(50.f, 51.5f, 360.f, 588.5f));
    w->setVisible(false);
    // Hiding takes effect at once, with no frame stepped, whereas the rectangle's return is
    // checked after a step.
    EXPECT_EQ(backendOf(w)->screenRect(), engine::Rect());
    w->setVisible(true);
    h.step();
    EXPECT_EQ(backendOf(w)->screenRect().size, engine::Size(360.f, 588.5f));
    // Keeps the view alive once the scene lets go of it, so its backend can still be asked.
    w->retain();
    w->removeFromParentAndCleanup(true);
    EXPECT_EQ(backendOf(w)->screenRect(), engine::Rect());
    w->release();
}

// The page steps aside while something drawn after it (in the scene or over every scene) puts
// pixels over its rectangle; what only meets its edge, sits beneath it, is hidden or fully
// transparent leaves it in place.
TEST(WebView, ThePageHidesWhileTheGameDrawsOverIt) {
    struct Case {
        const char* what;
        engine::Rect layer;  // design units
        int z;               // beside the page in its scene; 100: the notification node
        bool visible;
        uint8_t opacity;
        bool covers;
    };
    const Case cases[] = {
        {"a screen-wide layer above", {0, 0, 720, 1280}, 1, true, 128, true},
        {"a small layer over its middle", {300, 500, 40, 40}, 1, true, 255, true},
        {"the bar above its top edge", {0, 1177, 720, 103}, 3, true, 255, false},
        {"a layer beneath it", {0, 0, 720, 1280}, -1, true, 255, false},
        {"a hidden layer", {0, 0, 720, 1280}, 1, false, 255, false},
        {"a transparent layer", {0, 0, 720, 1280}, 1, true, 0, false},
        {"an ad over every scene", {0, 0, 720, 1280}, 100, true, 255, true},
    };
    for (const Case& c : cases) {
        engine::test::Harness h(engine::Size(360.f, 640.f), engine::Size(720.f, 1280.f));
        auto* scene = engine::Scene::create();
        WebView* w = WebView::create();
        w->setAnchorPoint(engine::Vec2(0.f, 0.f));
        w->setContentSize(engine::Size(720.f, 1280.f - 103.f));
        scene->addChild(w);
        auto* layer = engine::LayerColor::create(engine::Color4B(0, 0, 0, c.opacity), c.layer.size.width,
                                                 c.layer.size.height);
        layer->setPosition(c.layer.origin);
        layer->setVisible(c.visible);
        if (c.z == 100) {
            h.director()->setNotificationNode(layer);
        } else {
            scene->addChild(layer, c.z);
        }
        ASSERT_TRUE(h.runScene(scene));
        h.step();
        EXPECT_EQ(w->isCovered(), c.covers) << c.what;
        EXPECT_EQ(backendOf(w)->screenRect().size.width, c.covers ? 0.f : 360.f) << c.what;
        // Gone again: the page is back.
        if (c.z == 100) {
            h.director()->setNotificationNode(nullptr);
        } else {
            layer->removeFromParent();
        }
        h.step();
        EXPECT_EQ(backendOf(w)->screenRect(), engine::Rect(0.f, 51.5f, 360.f, 588.5f)) << c.what;
    }
}

TEST(WebView, ClearedCallbacksAreNotCalled) {
    engine::test::Harness h;
    WebView* w = WebView::create();
    int calls = 0;
    w->setOnDidFailLoading([&](WebView*, const std::string&) { ++calls; });
    w->notifyDidFailLoading("x");
    // Setting null removes the handler, and the second notification must then do nothing.
    w->setOnDidFailLoading(nullptr);
    w->notifyDidFailLoading("x");
    EXPECT_EQ(calls, 1);
}

TEST(WebViewThreads, NotificationsFromAnotherThreadStopAtCleanup) {
    engine::test::Harness h;
    WebView* w = WebView::create();
    // The test's own reference keeps the view valid for both threads until the release at the end.
    w->retain();
    std::atomic<int> seen{0};
    w->setOnDidFinishLoading([&](WebView* sender, const std::string&) {
        sender->evaluateJS("ping()");  // allowed from the notifying thread
        ++seen;
    });
    std::thread t([w] {
        for (int i = 0; i < 100; ++i) w->notifyDidFinishLoading("u");
    });
    t.join();
    EXPECT_EQ(seen.load(), 100);
    // The object is still alive after this, so the late report is stopped by the cleanup and not
    // by the view being gone.
    w->cleanup();
    std::thread late([w] { w->notifyDidFinishLoading("late"); });
    late.join();
    EXPECT_EQ(seen.load(), 100);
    w->release();
}

// A report already running on another thread when the view goes must finish before the view is
// freed: its handler may still ask the view to run a script.
TEST(WebViewThreads, DestructionWaitsForAReportInFlight) {
    engine::test::Harness h;
    WebView* w = WebView::create();
    w->retain();
    h.step();  // the autorelease is drained: ours is the last reference
    std::atomic<bool> entered{false};
    std::atomic<bool> finished{false};
    w->setOnDidFinishLoading([&](WebView* sender, const std::string&) {
        entered = true;
        // Long enough for an unguarded destruction to complete meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        sender->evaluateJS("ping()");
        finished = true;
    });
    // The loop below waits until the handler is running, so the release is certain to come after
    // the report has begun.
    std::thread t([w] { w->notifyDidFinishLoading("u"); });
    while (!entered) std::this_thread::yield();
    // Drops the last reference, so this call has to block until the handler has finished with the
    // view.
    w->release();
    // Checked before the join on purpose: the join waits for the handler too and would make this
    // true in any case.
    EXPECT_TRUE(finished.load());
    t.join();
}
