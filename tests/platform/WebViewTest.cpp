#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/WebView.h"
#include "tests/support/Harness.h"

using platform::RecordingWebViewBackend;
using platform::WebView;

namespace {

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
    w->setOnJSCallback([&](WebView*, const std::string& url) { events.push_back("js " + url); });
    w->setJavascriptInterfaceScheme("pulo");
    w->loadURL("http://pulo.example.net/a");
    backendOf(w)->navigate("pulo://play/xyz");
    backendOf(w)->navigate("http://pulo.example.net/b");
    EXPECT_TRUE(w->canGoBack());
    w->goBack();
    EXPECT_FALSE(w->canGoBack());
    w->evaluateJS("start()");
    EXPECT_EQ(events, (std::vector<std::string>{"loaded http://pulo.example.net/a", "js pulo://play/xyz",
                                                "loaded http://pulo.example.net/b",
                                                "loaded http://pulo.example.net/a"}));
    EXPECT_EQ(backendOf(w)->history(), std::vector<std::string>{"http://pulo.example.net/a"});
    EXPECT_EQ(backendOf(w)->calls(),
              (std::vector<std::string>{"setJavascriptInterfaceScheme pulo", "loadURL http://pulo.example.net/a",
                                        "goBack", "evaluateJS start()"}));
}

TEST(WebView, ClearedCallbacksAreNotCalled) {
    engine::test::Harness h;
    WebView* w = WebView::create();
    int calls = 0;
    w->setOnDidFailLoading([&](WebView*, const std::string&) { ++calls; });
    w->notifyDidFailLoading("x");
    w->setOnDidFailLoading(nullptr);
    w->notifyDidFailLoading("x");
    EXPECT_EQ(calls, 1);
}

TEST(WebViewThreads, NotificationsFromAnotherThreadStopAtCleanup) {
    engine::test::Harness h;
    WebView* w = WebView::create();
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
    w->cleanup();
    std::thread late([w] { w->notifyDidFinishLoading("late"); });
    late.join();
    EXPECT_EQ(seen.load(), 100);
    w->release();
}
