// The puzzle maker from end to end, in an X display of its own with the real WebKit views: its
// solver page decides the drawing in WebKit, and the site stand-in's upload page stores it.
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
#include "Classes/UserPuzzlesScene.h"
#include "Classes/WebViewScene.h"
#include "Classes/logic/PuzzleCode.h"
#include "desktop/webkit/WebKitWebView.h"
#include "engine/Label.h"
#include "platform/WebView.h"
#include "tests/support/Harness.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestServer.h"
#include "tests/webkit/GameWindow.h"
#include "tests/webkit/XvfbDisplay.h"

namespace {

using CursorType = DrawScene::CursorType;

// Joins two loops: each frame of `window` also steps the harness `h`, so GTK, the WebKit page and
// the game all advance while a test waits. Every test starts in a 10 x 10 maker.
class MakerUploadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testing_support::xvfbDisplay().isRunning()) << "Xvfb did not start";
        ASSERT_TRUE(server.isRunning());
        // The maker's pages come from the stand-in.
        std::string base = server.url("");
        while (!base.empty() && base.back() == '/') base.pop_back();
        // Set before the window and the maker exist, and overwriting any inherited value. TearDown
        // removes it, as this server's port ends with the test.
        setenv("PULO_APP_URL", base.c_str(), 1);
        ASSERT_EQ("", window.open("maker test", 360, 640));
        MessageQueue::getInstance();
        MyResources::getInstance();
        engine::Scene* scene = DrawScene::createScene(10);
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(h.runScene(scene));
        maker = h.findByType<DrawScene>();
        ASSERT_NE(maker, nullptr);
    }

    void TearDown() override {
        // An empty scene replaces the maker or page while the window and WebKit views still exist;
        // closing the window first would take them from under a live page. gtest also runs this
        // after a failed SetUp.
        h.runScene(engine::Scene::create());
        h.step();
        window.close();
        unsetenv("PULO_APP_URL");
    }

    // Frames of the game and of GTK until `done` or 30 s.
    bool waitFor(const std::function<bool()>& done, int ms = 30000) {
        return window.waitFor(
            done, [this] { h.step(); }, ms);
    }
    // Takes ten rows of ten characters, where anything but '.' is filled. fillRect wants the
    // column first, so rows[1][0] becomes (0, 1).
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
        // Null during a transition, so callers get a page only once the scene change has finished.
        return h.director()->isInTransition() ? nullptr : h.findByType<WebViewScene>();
    }

    testing_support::TempDir dir;
    testing_support::TestServer server;
    engine::test::Harness h{engine::Size(360, 640), engine::Size(720.f, 1280.f)};
    testing_support::GameWindow window;
    DrawScene* maker = nullptr;
};

// Has exactly one solution: the first row's clue of 10 fills it, and the second row's single cell
// must go to column 0, the only column with a clue of 2.
std::vector<std::string> topRowAndOne() {
    std::vector<std::string> rows(10, "..........");
    rows[0] = "##########";
    rows[1] = "#.........";
    return rows;
}

TEST_F(MakerUploadTest, AUniqueDrawingIsCheckedInWebKitAndTheUploadPageStoresIt) {
    draw(topRowAndOne());
    // Taken before the upload, while the maker is certain to be there, and looked for later in the
    // URL and in the server's log.
    const std::string code = PuzzleCode::encode(maker->getBoard());
    maker->menuUploadCallback(nullptr);
    ASSERT_TRUE(waitFor([&] { return runningPage() != nullptr; })) << "no upload page";
    WebViewScene* page = runningPage();
    // Position 0 means that the URL starts with this text; the name that follows is left open.
    EXPECT_EQ(0u, page->getUrl().find(server.url("/upload-puzzle?img=" + code + "&name=")));
    EXPECT_FALSE(popupSays("solve_error"));

    // The player gives it a title and uploads; the page says "success" and the maker goes back.
    ASSERT_TRUE(waitFor([&] {
        // The label is empty or says "loading" before the page's own title arrives. Waiting for
        // that title keeps the script below from looking for elements that are not there yet.
        return page->getTitleLabel()->getString() != "" &&
               page->getTitleLabel()->getString() != MyResources::getInstance()->getString("loading");
    }));
    page->getWebView()->evaluateJS(
        "document.getElementById('caption').value = 'Top row'; document.getElementById('upload').click()");
    ASSERT_TRUE(waitFor([&] { return h.findByType<UserPuzzlesScene>() != nullptr; })) << "not back";
    EXPECT_NE(server.requestsJson().find(code), std::string::npos) << server.requestsJson();
    // Form encoding turns the space of "Top row" into "+".
    EXPECT_NE(server.requestsJson().find("caption=Top+row"), std::string::npos);
}

TEST_F(MakerUploadTest, ADrawingOfTwoSolutionsGetsBadgesAndThePopup) {
    std::vector<std::string> rows = topRowAndOne();
    // Adds cells (4, 4) and (3, 5). Swapping them for (3, 4) and (4, 5) leaves each row and column
    // with the same clues, so the puzzle has a second solution.
    rows[4] = "....#.....";
    rows[5] = "...#......";
    draw(rows);
    maker->menuUploadCallback(nullptr);
    ASSERT_TRUE(waitFor([&] { return popupSays("solve_error"); })) << "no popup";
    int badges = 0;
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c) badges += maker->getHintMark(c, r) != nullptr;
    EXPECT_GT(badges, 0);
    // At least one badge must lie in the 2 x 2 square where the two solutions differ; which of the
    // four cells is left open.
    EXPECT_TRUE(maker->getHintMark(4, 4) || maker->getHintMark(3, 5) || maker->getHintMark(3, 4) ||
                maker->getHintMark(4, 5));
    EXPECT_EQ(nullptr, h.findByType<WebViewScene>());
    // The upload page must not even have been requested, beyond not being on screen.
    EXPECT_EQ(std::string::npos, server.requestsJson().find("upload-puzzle"));
}

}  // namespace
