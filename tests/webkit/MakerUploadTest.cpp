// The puzzle maker from end to end, in an X display of its own with the real WebKit views: its
// solver page decides the drawing in WebKit, and the site stand-in's upload page stores it.
#include <GLES2/gl2.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Classes/DrawScene.h"
#include "Classes/LoadingOverlay.h"
#include "Classes/MessageQueue.h"
#include "Classes/MyResources.h"
#include "Classes/Popup.h"
#include "Classes/PuzzleCode.h"
#include "Classes/UserPuzzlesScene.h"
#include "Classes/WebViewScene.h"
#include "desktop/webkit/WebKitWebView.h"
#include "engine/Label.h"
#include "platform/WebView.h"
#include "tests/support/Harness.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestServer.h"
#include "tests/webkit/Xvfb.h"

namespace {

using CursorType = DrawScene::CursorType;

class MakerUploadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testing_support::display().isRunning()) << "Xvfb did not start";
        ASSERT_TRUE(server.isRunning());
        // The maker's pages come from the stand-in.
        std::string base = server.url("");
        while (!base.empty() && base.back() == '/') base.pop_back();
        setenv("PULO_APP_URL", base.c_str(), 1);
        ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_VIDEO)) << SDL_GetError();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        window = SDL_CreateWindow("maker test", 0, 0, 360, 640, SDL_WINDOW_SHOWN | SDL_WINDOW_OPENGL);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        gl = SDL_GL_CreateContext(window);
        ASSERT_NE(gl, nullptr) << SDL_GetError();
        ASSERT_TRUE(desktop::WebKitWebViews::install(window));
        MessageQueue::getInstance();
        MyResources::getInstance();
        engine::Scene* scene = DrawScene::createScene(10);
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(h.runScene(scene));
        maker = h.findByType<DrawScene>();
        ASSERT_NE(maker, nullptr);
    }

    void TearDown() override {
        h.runScene(engine::Scene::create());
        h.step();
        desktop::WebKitWebViews::pump();
        desktop::WebKitWebViews::uninstall();
        if (gl) SDL_GL_DeleteContext(gl);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        unsetenv("PULO_APP_URL");
    }

    // Frames of the game and of GTK until `done` or 30 s.
    bool waitFor(const std::function<bool()>& done, int ms = 30000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            desktop::WebKitWebViews::pump();
            SDL_PumpEvents();
            h.step();
            SDL_GL_MakeCurrent(window, gl);
            glClearColor(0.15f, 0.16f, 0.2f, 1.f);
            glClear(GL_COLOR_BUFFER_BIT);
            SDL_GL_SwapWindow(window);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    void draw(const std::vector<std::string>& rows) {
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 10; ++c)
                if (rows[r][c] != '.') maker->fillRect(c, r, CursorType::FILL, false);
        maker->saveBoardInHistory();
    }
    bool popupSays(const std::string& key) {
        const std::string text = MyResources::getInstance()->getString(key);
        for (Popup* p : h.findAllByType<Popup>())
            if (!dynamic_cast<LoadingOverlay*>(p))
                for (engine::Label* l : h.findAllByType<engine::Label>(p))
                    if (l->getString() == text) return true;
        return false;
    }
    WebViewScene* runningPage() {
        return h.director()->isInTransition() ? nullptr : h.findByType<WebViewScene>();
    }

    testing_support::TempDir dir;
    testing_support::TestServer server;
    engine::test::Harness h{engine::Size(360, 640), engine::Size(720.f, 1280.f)};
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    DrawScene* maker = nullptr;
};

std::vector<std::string> topRowAndOne() {
    std::vector<std::string> rows(10, "..........");
    rows[0] = "##########";
    rows[1] = "#.........";
    return rows;
}

TEST_F(MakerUploadTest, AUniqueDrawingIsCheckedInWebKitAndTheUploadPageStoresIt) {
    draw(topRowAndOne());
    const std::string code = PuzzleCode::encode(maker->getBoard());
    maker->menuUploadCallback(nullptr);
    ASSERT_TRUE(waitFor([&] { return runningPage() != nullptr; })) << "no upload page";
    WebViewScene* page = runningPage();
    EXPECT_EQ(0u, page->getUrl().find(server.url("/upload-puzzle?img=" + code + "&name=")));
    EXPECT_FALSE(popupSays("solve_error"));

    // The player gives it a title and uploads; the page says "success" and the maker goes back.
    ASSERT_TRUE(waitFor([&] {
        return page->getTitleLabel()->getString() != "" &&
               page->getTitleLabel()->getString() != MyResources::getInstance()->getString("loading");
    }));
    page->getWebView()->evaluateJS(
        "document.getElementById('caption').value = 'Top row'; document.getElementById('upload').click()");
    ASSERT_TRUE(waitFor([&] { return h.findByType<UserPuzzlesScene>() != nullptr; })) << "not back";
    EXPECT_NE(server.requestsJson().find(code), std::string::npos) << server.requestsJson();
    EXPECT_NE(server.requestsJson().find("caption=Top+row"), std::string::npos);
}

TEST_F(MakerUploadTest, ADrawingOfTwoSolutionsGetsBadgesAndThePopup) {
    std::vector<std::string> rows = topRowAndOne();
    rows[4] = "....#.....";
    rows[5] = "...#......";
    draw(rows);
    maker->menuUploadCallback(nullptr);
    ASSERT_TRUE(waitFor([&] { return popupSays("solve_error"); })) << "no popup";
    int badges = 0;
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c) badges += maker->getHintMark(c, r) != nullptr;
    EXPECT_GT(badges, 0);
    EXPECT_TRUE(maker->getHintMark(4, 4) || maker->getHintMark(3, 5) || maker->getHintMark(3, 4) ||
                maker->getHintMark(4, 5));
    EXPECT_EQ(nullptr, h.findByType<WebViewScene>());
    EXPECT_EQ(std::string::npos, server.requestsJson().find("upload-puzzle"));
}

}  // namespace
