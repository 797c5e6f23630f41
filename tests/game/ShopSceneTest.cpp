// The catalogue screen headless over the loopback server and the recording web view: the load
// with its pictures, the list, taps, an item page's "download", and the scene stack after round
// trips through the web screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Classes/LoadingOverlay.h"
#include "Classes/MessageQueue.h"
#include "Classes/MyResources.h"
#include "Classes/Package.h"
#include "Classes/Popup.h"
#include "Classes/ShopScene.h"
#include "Classes/TitleScene.h"
#include "Classes/UIHelper.h"
#include "Classes/UserData.h"
#include "Classes/UserPuzzlesScene.h"
#include "Classes/WebViewScene.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/Transition.h"
#include "engine/base/FileUtils.h"
#include "engine/base/UserDefault.h"
#include "platform/WebView.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/Harness.h"
#include "tests/support/PackageTool.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestServer.h"

using platform::RecordingWebViewBackend;

namespace {

// Copies byte for byte; binary mode keeps the pictures unchanged on every platform. The target's
// directory must exist already. Nothing is reported on failure: a missing source leaves an empty
// target, which shows up only later, when a test misses the picture.
void copyFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream(to, std::ios::binary) << in.rdbuf();
}

// Shown: pkg_sample (new), quillfen_1 (needs a wider screen), bad (a page that is no web page,
// an icon the server does not have). Hidden: hid, and shadow, whose icon would take an asset's name.
// Refused: help.
const char* const kCatalogue = R"({
  "items": [
    {"id": "pkg_sample", "name": {"en": "Sample", "ko": "S", "ja": "S"},
     "desc": {"en": "From the catalogue", "ko": "d", "ja": "d"},
     "icon": "{{BASE}}/pulo/icons/pkg_sample.png", "url": "{{BASE}}/pulo/pkg_sample.pkg",
     "android": {"url": "{{BASE}}/pulo/items/pkg_sample.html?lang=en"}, "new": true},
    {"id": "hid", "name": {"en": "Hidden", "ko": "H", "ja": "H"}, "icon": "{{BASE}}/pulo/icons/hid.png",
     "hide": true},
    {"id": "quillfen_1", "name": {"en": "Partner", "ko": "P", "ja": "P"},
     "icon": "{{BASE}}/pulo/icons/quillfen_1.png", "url": "{{BASE}}/pulo/items/quillfen_1.html",
     "min_res": 1440, "sale": true},
    {"id": "bad", "name": {"en": "Bad", "ko": "B", "ja": "B"}, "icon": "{{BASE}}/pulo/icons/missing.png",
     "url": "file:///etc/passwd"},
    {"id": "help", "name": {"en": "Help", "ko": "H", "ja": "H"}, "icon": "{{BASE}}/pulo/icons/help.png"},
    {"id": "shadow", "name": {"en": "Shadow", "ko": "S", "ja": "S"}, "icon": "{{BASE}}/pulo/strings.json",
     "hide": true}
  ],
  "banner": {"en": "{{BASE}}/pulo/banner_en.png"}
})";

// Gives each test its own site, writable directory and harness. SetUp fills served and starts the
// loopback server over it; the tests then open the shop, and what it downloads lands in dir.
// Checks compare three views of the same run: the files in dir, the lines in log and the server's
// list of requests.
class ShopSceneThreads : public ::testing::Test {
protected:
    // The order matters: the files are in place before the server starts, and the server's address
    // is known only once it runs, so the environment variable is set after that and before a test
    // opens a screen. A failed ASSERT here skips the test's body.
    void SetUp() override {
        engine::FileUtils::getInstance()->createDirectory(served.file("pulo/icons"));
        const std::string fixtures = testing_support::TestServer::defaultRoot() + "/pulo/";
        for (const char* icon : {"pkg_sample.png", "quillfen_1.png"})
            copyFile(fixtures + "icons/" + icon, served.file(std::string("pulo/icons/") + icon));
        // The hidden entry gets a picture of its own name, so a test can tell that hidden entries
        // have theirs fetched too. The help and missing pictures are left out on purpose.
        copyFile(fixtures + "icons/quillfen_1.png", served.file("pulo/icons/hid.png"));
        copyFile(fixtures + "banner_en.png", served.file("pulo/banner_en.png"));
        // Written with its {{BASE}} marks still in. The addresses the tests expect are full ones,
        // so the marks are filled in on the way through the server.
        std::ofstream(served.file("pulo/items.json")) << kCatalogue;
        // The archive holds the puzzles of animals under the catalogue's id, so it loads as a
        // package called pkg_sample.
        ASSERT_TRUE(
            testing_support::sealPackage("animals", served.file("pulo/pkg_sample.pkg"), "pkg_sample"));
        server = std::make_unique<testing_support::TestServer>(served.path());
        ASSERT_TRUE(server->isRunning());
        setenv("PULO_SERVER_URL", server->baseUrl().c_str(), 1);
        MessageQueue::getInstance();
        MyResources::getInstance();
        // The list starts without pkg_sample, so finding it there later proves that the list was
        // rebuilt.
        UserData::getInstance()->_pkgs = {"animals"};
    }
    // Runs after a failed SetUp as well; removing a variable that was not set does no harm.
    // Without this, later tests in the same process would inherit the address of a server that has
    // gone.
    void TearDown() override { unsetenv("PULO_SERVER_URL"); }

    // Frames (with a little real time for the server) until done() or a limit.
    bool stepUntil(const std::function<bool()>& done, int frames = 1500) {
        // done() is asked before the first frame, so a condition that already holds costs no step.
        // With the default of 1500 frames and 2 ms of sleep each, a wait that fails lasts at least
        // 3 s.
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            harness.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // One more look, so that a condition met by the very last frame still counts.
        return done();
    }
    // Runs the shop and waits for its load. Null stands for any failure on the way (scene not run,
    // shop not found, time run out), so a test needs one ASSERT. A catalogue that shows no entries
    // would also end in null, as the wait needs at least one cell.
    ShopScene* openShop() {
        if (!harness.runScene(ShopScene::createScene())) return nullptr;
        ShopScene* shop = harness.findByType<ShopScene>();
        if (!shop) return nullptr;
        // Both conditions are needed: cells alone do not tell that the overlay has gone, and a
        // missing overlay alone is also true before the load has begun.
        const bool loaded =
            stepUntil([&] { return !shop->getCells().empty() && !harness.findByType<LoadingOverlay>(); });
        return loaded ? shop : nullptr;
    }
    // The served catalogue as a download would have stored it.
    void storeCatalogue() {
        // Reads the served copy, not kCatalogue, so a test that has overwritten items.json stores
        // its own version.
        std::string text =
            engine::FileUtils::getInstance()->getStringFromFile(served.file("pulo/items.json"));
        // The mark is 8 characters long. The loop fills in one mark per round and ends when none
        // is left, which relies on the server's address not containing the mark itself.
        for (size_t at; (at = text.find("{{BASE}}")) != std::string::npos;)
            text.replace(at, 8, server->baseUrl());
        std::ofstream(dir.file("items.json")) << text;
    }
    // Taps take world coordinates while a cell's size is in its own, so half the size is converted
    // through the cell. The result holds only until the list scrolls.
    engine::Vec2 centreOf(engine::Node* cell) {
        const engine::Size s = cell->getContentSize();
        return cell->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
    }
    // The colours come in the order of the tree walk. Two results can be compared index by index
    // as long as no node was added or removed in between.
    std::vector<engine::Color3B> colours(engine::Node* root) {
        std::vector<engine::Color3B> all;
        for (engine::Node* n : harness.findAllByType<engine::Node>(root)) all.push_back(n->getColor());
        return all;
    }
    // Matches a label's whole text, not a part of it; any label below root will do.
    bool labelShows(engine::Node* root, const std::string& text) {
        for (engine::Label* l : harness.findAllByType<engine::Label>(root))
            if (l->getString() == text) return true;
        return false;
    }
    // Looks for the text that the key stands for in the current language, so the check does not
    // depend on the language of the run.
    bool popupSays(const std::string& key) {
        for (Popup* p : harness.findAllByType<Popup>())
            if (labelShows(p, MyResources::getInstance()->getString(key))) return true;
        return false;
    }
    // Null when the tap opened no page. The cell must exist: at() throws for an index out of
    // range, and the test then fails there.
    WebViewScene* openItemPage(ShopScene* shop, int cell) {
        harness.tap(centreOf(shop->getCells().at(cell)));
        harness.stepUntilTransitionDone();
        return harness.findByType<WebViewScene>();
    }
    // Gives access to the recording backend, through which a test plays the page's part:
    // navigate() stands for the page going to an address, goBack() for the return. Null if the
    // view runs on another kind of backend. The pointer is good only while the page screen lives.
    static RecordingWebViewBackend* backend(WebViewScene* s) {
        return dynamic_cast<RecordingWebViewBackend*>(s->getWebView()->getBackend());
    }

    // Members are destroyed in reverse order: first the harness with its scenes, then the
    // directory they write to, then the server, then the files it serves. The log is made first
    // and goes last, so it covers all of them.
    testing_support::CapturedLog log;
    testing_support::TempDir served{false};
    std::unique_ptr<testing_support::TestServer> server;
    testing_support::TempDir dir;
    engine::test::Harness harness;
};

TEST_F(ShopSceneThreads, TheCatalogueLoadsWithItsPicturesAndLaysOutTheShownEntries) {
    ShopScene* shop = openShop();
    ASSERT_NE(nullptr, shop);
    engine::FileUtils* fu = engine::FileUtils::getInstance();
    for (const char* name : {"items.json", "pkg_sample.png", "quillfen_1.png", "hid.png", "banner_en.png"})
        EXPECT_TRUE(fu->isFileExist(dir.file(name))) << name;
    EXPECT_FALSE(fu->isFileExist(dir.file("help.png")));
    EXPECT_TRUE(log.contains("Download failed: " + dir.file("missing.png")));

    // Six entries less the refused help make five. Both hidden ones stay in the list, but behind
    // the shown ones: hid is second in the catalogue and comes out at index 3, after pkg_sample,
    // quillfen_1 and bad.
    ASSERT_EQ(5u, shop->getItems().size());
    EXPECT_EQ("hid", shop->getItems()[3].id);
    // A picture may not be stored under the name of one of the app's files.
    EXPECT_TRUE(log.contains("catalogue picture refused: " + server->url("/pulo/strings.json")));
    EXPECT_FALSE(fu->isFileExist(dir.file("strings.json")));
    // The server's own record shows that the picture was not even asked for, which the missing
    // file alone would not prove.
    EXPECT_EQ(std::string::npos, server->requestsJson().find("strings.json"));
    // Cells exist only for the three shown entries, so a cell's index and its item's index agree
    // here.
    ASSERT_EQ(3u, shop->getCells().size());
    EXPECT_TRUE(labelShows(shop->getCells()[0], "Sample"));
    EXPECT_TRUE(
        labelShows(shop->getCells()[1], MyResources::getInstance()->getString("device_not_compatible")));
    EXPECT_TRUE(labelShows(shop->getCells()[2], MyResources::getInstance()->getString("free")));

    // The banner under the bar, the backdrop's top edge at the screen's top, the list below both.
    ASSERT_NE(nullptr, shop->getBanner());
    const float h = 1280.f;
    // The banner's height comes from its picture, so it is measured; 10 is the gap that goes with
    // it. With a banner 200 high the list would be left 1280 - 125 - 210 = 945.
    const float banner = shop->getBanner()->getBoundingBox().size.height + 10;
    EXPECT_FLOAT_EQ(h - 125, shop->getBanner()->getBoundingBox().getMaxY());
    EXPECT_FLOAT_EQ(h, shop->getTopBackdrop()->getBoundingBox().getMaxY());
    EXPECT_FLOAT_EQ(125 + banner, shop->getTopBackdrop()->getBoundingBox().size.height);
    EXPECT_FLOAT_EQ(h - 125 - banner, shop->getScrollView()->getViewSize().height);
    // Each entry takes 252 and the list 8 more: 3 * 252 + 8 = 764.
    EXPECT_FLOAT_EQ(3 * 252 + 8, shop->getScrollView()->getContainer()->getContentSize().height);
    // Scrolled to the top: the first entry's cell is just under the list's top edge.
    EXPECT_NEAR(h - 125 - banner - 37, shop->getCells()[0]->convertToWorldSpace(engine::Vec2(0, 194)).y,
                0.5f);
}

TEST_F(ShopSceneThreads, TheBackKeyDuringTheLoadLeavesForTheTitleAndTheLateLoadDoesNothing) {
    // The fault holds the catalogue's answer back, so the overlay is still up when the back key
    // comes. Without it the load could be over before the key is pressed.
    ASSERT_TRUE(server->setFault("/pulo/items.json", "delay-1500"));
    ASSERT_TRUE(harness.runScene(ShopScene::createScene()));
    ASSERT_TRUE(stepUntil([&] { return harness.findByType<LoadingOverlay>() != nullptr; }));
    harness.keyTap(engine::EventKeyboard::KeyCode::KEY_BACK);
    harness.step(30);  // the overlay's closing
    harness.stepUntilTransitionDone();
    ASSERT_NE(nullptr, harness.findByType<TitleScene>());
    EXPECT_EQ(nullptr, harness.findByType<ShopScene>());
    // The catalogue arrives after the screen has gone: no download of its pictures follows.
    ASSERT_TRUE(stepUntil([&] { return log.contains("download done(200): " + dir.file("items.json")); }));
    // Time for a picture request to go out, if the late answer started one.
    harness.step(30);
    EXPECT_EQ(std::string::npos, server->requestsJson().find("/pulo/icons/"));
}

TEST_F(ShopSceneThreads, WithoutABannerTheStoredOnesGoAndDoneComesOnceAfterEveryDownload) {
    std::ofstream(dir.file("banner_en.png")) << "old";
    std::ofstream(dir.file("banner_ja.png")) << "old";
    // One picture that arrives, one connection that breaks and one 404: the three ways a download
    // can end here. There is no banner entry, which is what makes the stored banners out of date.
    std::ofstream(served.file("pulo/items.json"))
        << R"({"items": [{"id": "a", "icon": "{{BASE}}/pulo/icons/pkg_sample.png"},
                         {"id": "b", "icon": "{{BASE}}/fault/reset/reset.png"},
                         {"id": "c", "icon": "{{BASE}}/fault/404/gone.png"}]})";
    storeCatalogue();

    ShopScene* shop = ShopScene::create();
    ASSERT_NE(nullptr, shop);
    // This shop is in no scene, so nothing else keeps it alive. The test's own reference must last
    // until the downloads have answered, since their answers go to the shop; release() below gives
    // it back.
    shop->retain();
    int done = 0;
    shop->parseItems([&] { ++done; });
    engine::FileUtils* fu = engine::FileUtils::getInstance();
    // Checked before any frame has run, so the old banners must go within parseItems() itself, not
    // when the downloads end.
    EXPECT_FALSE(fu->isFileExist(dir.file("banner_en.png")));
    EXPECT_FALSE(fu->isFileExist(dir.file("banner_ja.png")));
    // Failed downloads count down too; done runs once, when the last one has answered.
    EXPECT_TRUE(stepUntil([&] { return done > 0; }));
    EXPECT_TRUE(fu->isFileExist(dir.file("pkg_sample.png")));
    EXPECT_TRUE(log.contains("Download failed: " + dir.file("gone.png")));
    EXPECT_TRUE(log.contains("Download failed: " + dir.file("reset.png")));
    // More frames after the first call: a second call would push the count to 2.
    harness.step(10);
    EXPECT_EQ(1, done);
    shop->release();

    // An empty catalogue: done at once.
    std::ofstream(dir.file("items.json")) << R"({"items": []})";
    ShopScene* empty = ShopScene::create();
    done = 0;
    empty->retain();
    empty->parseItems([&] { ++done; });
    // No frame runs between the call and the check. With nothing to wait for, done has to be
    // called from inside parseItems(), or a caller waiting for it would hang.
    EXPECT_EQ(1, done);
    empty->release();
}

TEST_F(ShopSceneThreads, ATapOpensTheItemsWebPageADragDoesNotAndTheTintComesBackExactly) {
    ShopScene* shop = openShop();
    ASSERT_NE(nullptr, shop);
    engine::Node* cell = shop->getCells()[0];
    // The colours of the untouched cell, the reference for the pressed state and for both returns
    // from it.
    const std::vector<engine::Color3B> before = colours(cell);

    // A drag of more than 10 units opens nothing; colours come back to the last bit.
    const engine::Vec2 at = centreOf(cell);
    harness.touchDown(0, at);
    harness.step();
    // Pressed: every node at half its colour, a label's letters too (not half of half).
    const std::vector<engine::Color3B> pressed = colours(cell);
    ASSERT_EQ(before.size(), pressed.size());
    // The same walk over the same cell as in colours(), so index i names the same node in all
    // three lists.
    const std::vector<engine::Node*> nodes = harness.findAllByType<engine::Node>(cell);
    // The cast drops the fraction: 255 becomes 127. A letter halved twice would come out at 63 and
    // fail. Doubling 127 gives 254, so an exact return to 255 needs the old colour to be kept, not
    // computed back.
    auto half = [](uint8_t v) { return static_cast<uint8_t>(v * 0.5f); };
    for (size_t i = 0; i < before.size(); ++i) {
        if (dynamic_cast<engine::Scale9Sprite*>(nodes[i])) continue;  // drawn by its tinted slices
        EXPECT_EQ(engine::Color3B(half(before[i].r), half(before[i].g), half(before[i].b)), pressed[i])
            << "node " << i;
    }
    // The finger goes up 6 and then back 5, 11 units of way, yet ends 1 unit from where it began.
    // It counts as a drag, so the length of the path decides, not the distance between start and
    // end.
    harness.touchMove(0, at + engine::Vec2(0, 6));
    harness.touchMove(0, at + engine::Vec2(0, 1));
    harness.step();
    harness.touchUp(0, at + engine::Vec2(0, 1));
    harness.step();
    harness.stepUntilTransitionDone();
    EXPECT_EQ(nullptr, harness.findByType<WebViewScene>());
    EXPECT_EQ(before, colours(cell));

    // Not a web page: refused.
    harness.tap(centreOf(shop->getCells()[2]));
    harness.stepUntilTransitionDone();
    EXPECT_EQ(nullptr, harness.findByType<WebViewScene>());
    EXPECT_TRUE(log.contains("item page refused: file:///etc/passwd"));

    WebViewScene* page = openItemPage(shop, 0);
    ASSERT_NE(nullptr, page);
    // The entry has two addresses. The page comes from the one under "android"; the plain "url" is
    // the package's archive.
    EXPECT_EQ(server->url("/pulo/items/pkg_sample.html?lang=en"), page->getUrl());
    // The logged id is the entry's English name, not its "id" field.
    EXPECT_TRUE(log.contains("itemIndex: 0 id: Sample"));
    // The page is pushed on top of the shop, which stays below it with its list and scroll
    // position.
    EXPECT_EQ(2u, harness.director()->getSceneStack().size());
    // An accepted tap has to restore the colours too, or the shop would show a dark cell on the
    // return.
    EXPECT_EQ(before, colours(cell));
}

TEST_F(ShopSceneThreads, DownloadMarksTheItemTakenRebuildsThePackagesAndShowsThePopupOnce) {
    ShopScene* shop = openShop();
    ASSERT_NE(nullptr, shop);
    engine::UserDefault* store = engine::UserDefault::getInstance();

    // A page the item page led to elsewhere may not report a download.
    WebViewScene* page = openItemPage(shop, 0);
    ASSERT_NE(nullptr, page);
    // The message is the same one that is accepted further down. What differs is the page it comes
    // from, and that alone gets it dropped, as the log line shows.
    backend(page)->navigate("http://ads.example.org/offer");
    backend(page)->navigate("pulo://download?id=pkg_sample");
    harness.step(2);
    EXPECT_FALSE(store->getBoolForKey("pkg_sample_visited", false));
    EXPECT_TRUE(log.contains(
        "page message dropped: pulo://download?id=pkg_sample from http://ads.example.org/offer"));
    // Back to the item's own page on the shop's server, so the next message comes from an address
    // that may report a download.
    backend(page)->goBack();

    backend(page)->navigate("pulo://download?id=pkg_sample");
    harness.step();
    EXPECT_TRUE(store->getBoolForKey("pkg_sample_visited", false));
    const auto& pkgs = UserData::getInstance()->_pkgs;
    // SetUp left only animals in the list, so the new name must come from the rebuild that the
    // message set off.
    EXPECT_NE(pkgs.end(), std::find(pkgs.begin(), pkgs.end(), "pkg_sample"));
    harness.stepUntilTransitionDone();
    harness.step(30);
    // The very same shop object as before: the page was taken off the stack and the shop beneath
    // it went on, no second one was made.
    EXPECT_EQ(shop, harness.findByType<ShopScene>());
    EXPECT_EQ(nullptr, harness.findByType<WebViewScene>());
    EXPECT_TRUE(popupSays("downloaded_desc"));
    // The popup has to be gone before the second round: left open, it would lie over the cell to
    // be tapped and would also be found by the later popupSays().
    for (Popup* p : harness.findAllByType<Popup>()) p->hide(true, true);
    harness.step(30);

    // Taken already: the page closes, nothing else.
    UserData::getInstance()->_pkgs = {"animals"};
    page = openItemPage(shop, 0);
    ASSERT_NE(nullptr, page);
    backend(page)->navigate("pulo://download?id=pkg_sample");
    harness.stepUntilTransitionDone();
    harness.step(30);
    EXPECT_EQ(nullptr, harness.findByType<WebViewScene>());
    EXPECT_FALSE(popupSays("downloaded_desc"));
    EXPECT_EQ(std::vector<std::string>{"animals"}, UserData::getInstance()->_pkgs);

    // Back on the title screen the new package's archive is fetched and joins the strip.
    UserData::getInstance()->loadPkgs();
    harness.keyTap(engine::EventKeyboard::KeyCode::KEY_BACK);
    harness.stepUntilTransitionDone();
    TitleScene* title = harness.findByType<TitleScene>();
    ASSERT_NE(nullptr, title);
    EXPECT_TRUE(stepUntil([&] {
        // The strip is read anew in every frame, as it is rebuilt once the archive has arrived.
        for (const auto& p : title->getPackages())
            if (p->_name == "pkg_sample") return true;
        return false;
    }));
}

TEST_F(ShopSceneThreads, RoundTripsThroughTheWebScreensLeaveOneSceneOnTheStack) {
    // Stored already, so the title screens fetch nothing.
    storeCatalogue();
    ASSERT_TRUE(harness.runScene(TitleScene::createScene()));
    // Three rounds, since a scene or a search path left behind by each trip adds up and stands out
    // more with every round.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        harness.director()->pushScene(
            engine::TransitionSlideInR::create(0.2f, UserPuzzlesScene::createScene()));
        // Each key or callback waits for the transition before it, so that it reaches the new
        // screen and the stack is counted at rest.
        harness.stepUntilTransitionDone();
        ASSERT_NE(nullptr, harness.findByType<UserPuzzlesScene>());
        harness.keyTap(engine::EventKeyboard::KeyCode::KEY_BACK);
        harness.stepUntilTransitionDone();
        ASSERT_NE(nullptr, harness.findByType<TitleScene>());
        EXPECT_EQ(1u, harness.director()->getSceneStack().size());

        // Called directly with no sender, in place of a tap on the menu. openShop() would not do
        // here: it runs a fresh shop, while this one has to lie on top of the title screen.
        harness.findByType<TitleScene>()->menuGoShopCallback(nullptr);
        harness.stepUntilTransitionDone();
        ShopScene* shop = harness.findByType<ShopScene>();
        ASSERT_NE(nullptr, shop);
        ASSERT_TRUE(
            stepUntil([&] { return !shop->getCells().empty() && !harness.findByType<LoadingOverlay>(); }));
        WebViewScene* page = openItemPage(shop, 0);
        ASSERT_NE(nullptr, page);
        page->close();
        harness.stepUntilTransitionDone();
        shop->menuBackCallback(nullptr);
        harness.stepUntilTransitionDone();
        ASSERT_NE(nullptr, harness.findByType<TitleScene>());
        // Two trips through the stack in this round, one of them two screens deep, and only the
        // title screen is left.
        EXPECT_EQ(1u, harness.director()->getSceneStack().size());
    }
    // The shop's writable-directory entry went with it.
    const auto paths = engine::FileUtils::getInstance()->getSearchPaths();
    // One entry for the directory is allowed, whoever set it. Three shop visits that each left
    // theirs would give at least three.
    EXPECT_LE(std::count(paths.begin(), paths.end(), dir.path()), 1);
}

// Needs its own harness, as the tall frame is given when it is made. There is no server here: the
// catalogue is written by hand, and parseItems() and createItemsView() are called directly, in
// that order, because the view is built from the parsed items.
TEST(ShopSceneNotched, TheBarTheNotchStripAndTheBackdropKeepToTheTopAndTheListLeavesTheNotchFree) {
    testing_support::TempDir dir;
    engine::test::Harness harness(engine::Size(1125, 2436), engine::Size(720, 1280));
    MyResources::getInstance();
    // An empty icon address starts no download, so done comes before parseItems() returns and no
    // frames are needed.
    std::ofstream(dir.file("items.json")) << R"({"items": [{"id": "a", "icon": ""}]})";
    ASSERT_TRUE(harness.runScene(engine::Scene::create()));
    ShopScene* shop = ShopScene::create();
    ASSERT_NE(nullptr, shop);
    harness.director()->getRunningScene()->addChild(shop);
    bool done = false;
    shop->parseItems([&] { done = true; });
    ASSERT_TRUE(done);
    shop->createItemsView();

    const float h = harness.director()->getVisibleSize().height;
    const float m = UIHelper::GetMarginIPhoneX();
    // Guards the test itself: with a margin of 0 the checks below would say nothing about the
    // notch.
    ASSERT_GT(m, 0.f);
    EXPECT_FLOAT_EQ(h, shop->getTopBackdrop()->getBoundingBox().getMaxY());
    EXPECT_FLOAT_EQ(125 + m, shop->getTopBackdrop()->getBoundingBox().size.height);
    EXPECT_FLOAT_EQ(h - m, shop->getBar()->getBoundingBox().getMaxY());
    bool notch = false;
    // The strip has no getter, so it is picked out by its colour. It must end at the screen's top
    // and be 1 unit higher than the margin, which makes it reach 1 unit into the bar. If several
    // layers had the colour, the last one would decide.
    for (engine::LayerColor* layer : harness.findAllByType<engine::LayerColor>(shop))
        if (layer->getColor() == engine::Color3B(1, 175, 152))
            notch = std::abs(layer->getBoundingBox().getMaxY() - h) < 0.01f &&
                    std::abs(layer->getBoundingBox().size.height - (m + 1)) < 0.01f;
    EXPECT_TRUE(notch);
    EXPECT_FLOAT_EQ(h - 125 - m, shop->getScrollView()->getViewSize().height);
    // One entry and the fixed 8 make 260; the margin comes on top of that.
    EXPECT_FLOAT_EQ(252 + 8 + m, shop->getScrollView()->getContainer()->getContentSize().height);
    // The one cell sits as high as on a screen without a notch, below the bar.
    EXPECT_NEAR(h - 125 - m - 37, shop->getCells()[0]->convertToWorldSpace(engine::Vec2(0, 194)).y, 0.5f);
}

}  // namespace

namespace {

// The catalogue screen over the site's own catalogue, and a page screen's bar, drawn offscreen and
// saved under build/pictures for a look; a few pixels are checked by hand.
TEST(ShopScenePixel, TheCatalogueScreenAndThePageScreensBar) {
    // Half the design size of 720 x 1280 each way, so one pixel covers 2 x 2 design units.
    const int fw = 360, fh = 640;
    testing_support::OffscreenGL gl(fw, fh);
    PULO_REQUIRE_GL(gl);
    testing_support::TestServer server(std::string(PULO_BINARY_DIR) + "/site");
    ASSERT_TRUE(server.isRunning());
    setenv("PULO_SERVER_URL", server.baseUrl().c_str(), 1);
    testing_support::TempDir dir;
    engine::test::Harness harness(engine::Size(fw, fh), engine::Size(720, 1280));
    MessageQueue::getInstance();
    MyResources::getInstance();
    ASSERT_TRUE(harness.runScene(ShopScene::createScene()));
    ShopScene* shop = harness.findByType<ShopScene>();
    ASSERT_NE(nullptr, shop);
    // The wait of stepUntil(), written out because this test has no fixture. Running out of frames
    // is not reported here; the count of cells below then fails.
    for (int i = 0; i < 1500 && (shop->getCells().empty() || harness.findByType<LoadingOverlay>()); ++i) {
        harness.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(2u, shop->getCells().size());
    harness.step(2);

    std::vector<unsigned char> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(testing_support::readFrame(rgba, w, h));
    const std::string pictures = std::string(PULO_BINARY_DIR) + "/pictures/";
    engine::FileUtils::getInstance()->createDirectory(pictures);
    EXPECT_TRUE(testing_support::saveFrame(pictures + "shop.png"));
    // A pixel at design coordinates (from the bottom-left).
    auto at = [&](float x, float y) {
        // The frame's rows start at the top while design y starts at the bottom, hence the flip.
        // For (4, 20) that is column 2 and row 640 - 1 - 10 = 629, so byte (629 * 360 + 2) * 4 =
        // 905768. Points must lie inside 720 x 1280; at y = 1280 the row would already be -1.
        const unsigned char* p =
            &rgba[(static_cast<size_t>(fh - 1 - static_cast<int>(y / 2)) * fw + static_cast<int>(x / 2)) * 4];
        return engine::Color3B(p[0], p[1], p[2]);
    };
    // Below the two entries the screen's own colour; the banner under the bar; the list's first
    // title plate where the layout puts it.
    EXPECT_EQ(engine::Color3B(37, 41, 50), at(4, 20));
    // The bar ends at 1280 - 125 = 1155, so y = 1130 is 25 units below it, inside the banner.
    EXPECT_NE(engine::Color3B(37, 41, 50), at(360, 1280 - 150));
    const engine::Vec2 plate = shop->getCells()[0]->convertToWorldSpace(engine::Vec2(300, 165));
    EXPECT_NE(engine::Color3B(37, 41, 50), at(plate.x, plate.y));
    unsetenv("PULO_SERVER_URL");

    // The page screen: its bar over an empty page.
    ASSERT_TRUE(harness.runScene(WebViewScene::createScene(server.url("/puzzles?lang=en"), nullptr)));
    WebViewScene* page = harness.findByType<WebViewScene>();
    ASSERT_NE(nullptr, page);
    page->getTitleLabel()->setString("Puzzles by players");
    harness.step(2);
    // Overwrites the same buffer. at() holds it by reference, so from here on it reads the page
    // screen's frame.
    ASSERT_TRUE(testing_support::readFrame(rgba, w, h));
    EXPECT_TRUE(testing_support::saveFrame(pictures + "webview_bar.png"));
    EXPECT_EQ(engine::Color3B(28, 33, 39), at(4, 600));
    // The bar is told from the page below it at two points: near its middle, and 10 units under
    // the screen's top edge in the check that follows.
    EXPECT_NE(engine::Color3B(28, 33, 39), at(360, 1280 - 53));
    EXPECT_NE(at(4, 1280 - 10), at(4, 600));
}

}  // namespace
