// The upload page's title field in each of the game's languages, with the language's locale in
// the environment as a player starts the app (LANG=ja_JP.UTF-8 make run): real WebKit pages in an
// X display of their own (Xvfb), against the loopback stand-in of the maker's site.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "platform/WebView.h"
#include "tests/support/Harness.h"
#include "tests/support/TestServer.h"
#include "tests/webkit/GameWindow.h"
#include "tests/webkit/XvfbDisplay.h"

using platform::WebView;

namespace {

struct Probe {
    std::mutex mutex;
    std::vector<std::string> messages;
};

class UploadPageLanguageTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        ASSERT_TRUE(testing_support::xvfbDisplay().isRunning()) << "Xvfb did not start";
        ASSERT_TRUE(server.isRunning());
        // GTK reads the locale once, when it starts in this process.
        setenv("LANG", GetParam(), 1);
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        ASSERT_EQ("", window.open("upload page test", 360, 640));
        auto* scene = engine::Scene::create();
        view = WebView::create();
        view->setAnchorPoint(engine::Vec2(0.f, 0.f));
        view->setContentSize(engine::Size(720.f, 1280.f - 103.f));
        view->setJavascriptInterfaceScheme("pulo");
        view->setOnJSCallback([this](WebView*, const std::string& url, const std::string&) {
            std::lock_guard<std::mutex> lock(probe.mutex);
            probe.messages.push_back(url);
        });
        scene->addChild(view);
        ASSERT_TRUE(h.runScene(scene));
    }
    void TearDown() override {
        if (view) view->removeFromParentAndCleanup(true);
        h.step();
        window.close();
    }

    bool waitFor(const std::function<bool()>& done, int ms = 30000) {
        return window.waitFor(
            done, [this] { h.step(); }, ms);
    }
    size_t count() {
        std::lock_guard<std::mutex> lock(probe.mutex);
        return probe.messages.size();
    }
    std::string last() {
        std::lock_guard<std::mutex> lock(probe.mutex);
        return probe.messages.back();
    }
    // The title field's width and height on the upload page of `lang`, in CSS pixels.
    bool fieldSize(const std::string& lang, int* width, int* height) {
        const std::string page = server.url("/upload-puzzle?img=Cgr_AwAAAAAAAAAAAAAA&name=Ann&lang=" + lang);
        view->loadURL(page);
        const size_t before = count();
        // Once the page of that language is there, it reports the field's box.
        const std::string probeJs =
            "(function probe(){var f = document.getElementById('caption');"
            "if (!f || document.readyState != 'complete' || location.href.indexOf('lang=" +
            lang +
            "') < 0) { setTimeout(probe, 50); return; }"
            "var r = f.getBoundingClientRect();"
            "location.href = 'pulo://field/' + Math.round(r.width) + 'x' + Math.round(r.height);})()";
        bool reported = waitFor([&] {
            if (count() > before && last().rfind("pulo://field/", 0) == 0) return true;
            view->evaluateJS(probeJs);
            return false;
        });
        return reported && std::sscanf(last().c_str(), "pulo://field/%dx%d", width, height) == 2;
    }

    testing_support::TestServer server;
    engine::test::Harness h{engine::Size(360, 640), engine::Size(720.f, 1280.f)};
    testing_support::GameWindow window;
    WebView* view = nullptr;
    Probe probe;
};

// A field a player can read and type in: in Korean and Japanese as wide and as high as in English.
TEST_P(UploadPageLanguageTest, TheTitleFieldIsAsLargeAsInEnglish) {
    int enWidth = 0, enHeight = 0;
    ASSERT_TRUE(fieldSize("en", &enWidth, &enHeight));
    EXPECT_GT(enWidth, 100);
    EXPECT_GT(enHeight, 10);
    for (const char* lang : {"ko", "ja"}) {
        int width = 0, height = 0;
        ASSERT_TRUE(fieldSize(lang, &width, &height)) << lang;
        EXPECT_GE(width, enWidth * 9 / 10) << lang << " " << width << "x" << height;
        EXPECT_GE(height, enHeight * 9 / 10) << lang << " " << width << "x" << height;
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, UploadPageLanguageTest,
                         ::testing::Values("en_US.UTF-8", "ko_KR.UTF-8", "ja_JP.UTF-8"));

}  // namespace
