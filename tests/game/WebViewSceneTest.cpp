// The page screen and the user-puzzles page headless, over the recording web view: the bridge's
// messages, the title, the way back, and what the user-puzzles page does with each message.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Classes/AdProbs.h"
#include "Classes/Downloader.h"
#include "Classes/DrawScene.h"
#include "Classes/GameScene.h"
#include "Classes/MessageQueue.h"
#include "Classes/MyResources.h"
#include "Classes/Package.h"
#include "Classes/Popup.h"
#include "Classes/ShopScene.h"
#include "Classes/TitleScene.h"
#include "Classes/UserData.h"
#include "Classes/UserPuzzlesScene.h"
#include "Classes/WebViewScene.h"
#include "Classes/logic/PuzzleCode.h"
#include "Classes/logic/PuzzleFacts.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/Transition.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Value.h"
#include "platform/WebView.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/Harness.h"
#include "tests/support/TempDir.h"

using engine::Value;
using engine::ValueMap;
using platform::RecordingWebViewBackend;

namespace {

// Each percent sign followed by two hex digits, in either case, becomes one byte, and everything
// else is copied as it stands, "+" included. In "%%41" the first percent sign has no two hex
// digits after it, so it stays and reading goes on at the second, which gives "%A". The last row
// builds its expected text with an explicit length of 2, because a plain C string would end at the
// zero byte.
TEST(UrlDecode2Test, EscapesBecomeBytesAndEverythingElseStays) {
    const struct {
        const char* in;
        std::string out;
    } cases[] = {
        {"a%20b", "a b"},
        {"%e3%81%82", "\xe3\x81\x82"},
        {"%E3%81%82", "\xe3\x81\x82"},
        {"100%", "100%"},
        {"%zz%2", "%zz%2"},
        {"%%41", "%A"},
        {"a+b", "a+b"},
        {"", ""},
        {"%00x", std::string("\0x", 2)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.out, urldecode2(c.in)) << c.in;
    // A null pointer is allowed and reads as an empty text.
    EXPECT_EQ("", urldecode2(nullptr));
}

// Runs a page screen above an empty base scene, with a backend that records calls instead of
// showing a page. Tests play the page's part by calling navigate on that backend, then step frames
// so that the reported messages are delivered, and look at the title, the recorded calls or the
// running scene.
class WebViewSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // As the launch does: the queue exists before any page reports.
        MessageQueue::getInstance();
        MyResources::getInstance();
        // The page is pushed over this scene, so leaving has something to pop back to, and tests
        // compare the running scene with it.
        base = engine::Scene::create();
        ASSERT_TRUE(harness.runScene(base));
    }
    // Steps through the whole 0.2 second slide, so the test starts with the page settled. The
    // screen is looked up by type because the caller passes a plain scene; the result is null when
    // none is found, which most tests assert against first.
    WebViewScene* push(engine::Scene* scene) {
        harness.director()->pushScene(engine::TransitionSlideInR::create(0.2f, scene));
        harness.stepUntilTransitionDone();
        return harness.findByType<WebViewScene>();
    }
    // The cast gives null if the web view runs on any other backend, and the callers use the
    // result unchecked.
    RecordingWebViewBackend* backend(WebViewScene* s) {
        return dynamic_cast<RecordingWebViewBackend*>(s->getWebView()->getBackend());
    }
    // A page navigating: a "pulo" URL is reported on another thread and delivered next frame.
    void pageSends(WebViewScene* s, const std::string& url) {
        backend(s)->navigate(url);
        harness.step();
    }
    // Returns only the scripts run in the page, in call order. The 11 in the compare and in the
    // substr is the length of "evaluateJS " with its trailing space, so both must change with that
    // prefix.
    std::vector<std::string> evaluated(WebViewScene* s) {
        std::vector<std::string> scripts;
        for (const std::string& c : backend(s)->calls())
            if (c.compare(0, 11, "evaluateJS ") == 0) scripts.push_back(c.substr(11));
        return scripts;
    }
    // Looks for the key's text in the labels of every open popup. It compares with the string
    // table, so the tests hold in any language, and the whole label has to match.
    bool popupSays(const std::string& key) {
        const std::string text = MyResources::getInstance()->getString(key);
        for (Popup* p : harness.findAllByType<Popup>())
            for (engine::Label* l : harness.findAllByType<engine::Label>(p))
                if (l->getString() == text) return true;
        return false;
    }

    // Declared before the harness and therefore destroyed after it, as members go in reverse
    // order.
    testing_support::TempDir dir;
    engine::test::Harness harness;
    engine::Scene* base = nullptr;
};

TEST_F(WebViewSceneTest, MessagesReachTheOwnerOnTheMainThreadAndTitlesTheBar) {
    std::vector<std::string> got;
    WebViewScene* s = push(WebViewScene::createScene(
        "http://pulo.example.net/page", [&](WebViewScene*, const std::string& m) { got.push_back(m); }));
    ASSERT_NE(nullptr, s);
    // Until a page sends its title the bar shows the loading text.
    EXPECT_EQ(MyResources::getInstance()->getString("loading"), s->getTitleLabel()->getString());
    EXPECT_EQ("loadURL http://pulo.example.net/page", backend(s)->calls().at(0));
    // Every finished load asks the page for its title.
    backend(s)->navigate("http://pulo.example.net/next");
    ASSERT_EQ(1u, evaluated(s).size());
    // The script carries the set_title address, so the page's answer comes back by the same way as
    // its other messages.
    EXPECT_NE(std::string::npos, evaluated(s)[0].find("pulo://set_title/"));

    // "%20" decodes to a space, while "%zz" and "+" are not escapes and show as sent.
    pageSends(s, "pulo://set_title/Shared%20puzzles%zz+1");
    EXPECT_EQ("Shared puzzles%zz+1", s->getTitleLabel()->getString());
    // An empty title is taken as it is and clears the bar; the earlier title does not stay.
    pageSends(s, "pulo://set_title/");
    EXPECT_EQ("", s->getTitleLabel()->getString());
    EXPECT_TRUE(got.empty());

    // Navigates without the step that pageSends adds, so the next check falls between the report
    // and its delivery.
    backend(s)->navigate("pulo://download/7");
    EXPECT_TRUE(got.empty());  // not on the reporting thread's turn
    harness.step();
    // The bare scheme still reaches the owner, as an empty message, so a handler has to cope with
    // one.
    pageSends(s, "pulo://");
    EXPECT_EQ((std::vector<std::string>{"download/7", ""}), got);
}

// Any page may title the bar, so a title is cut to 256 code points, never inside a character.
TEST_F(WebViewSceneTest, ALongTitleIsCutTo256CodePoints) {
    // The owner's callback may be null.
    WebViewScene* s = push(WebViewScene::createScene("http://pulo.example.net/page", nullptr));
    ASSERT_NE(nullptr, s);
    auto times = [](const std::string& text, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += text;
        return out;
    };
    const std::string a = "\xe3\x81\x82";  // one character, three bytes
    // The cut comes after decoding and counts characters, not bytes. With 255 letters and two
    // three-byte characters there are 257, so the first of the two is kept whole and the result
    // has 258 bytes. In the last row the two bytes of an unfinished character count as one each,
    // so only "\xe3" fits as number 256.
    const struct {
        std::string sent;  // after "pulo://set_title/"
        std::string shown;
    } cases[] = {
        {"Sample", "Sample"},
        {times("a", 256), times("a", 256)},
        {times("a", 257), times("a", 256)},
        {std::string(1000000, 'x'), times("x", 256)},
        {times("%E3%81%82", 300), times(a, 256)},
        {times("a", 255) + a + a, times("a", 255) + a},
        {times("a", 255) + "\xf0\x9f\x98\x80" + "b", times("a", 255) + "\xf0\x9f\x98\x80"},
        {times("\x80", 300), times("\x80", 256)},  // each broken byte is one character to the label
        {times("a", 255) + "\xe3\x81" + a, times("a", 255) + "\xe3"},
    };
    for (const auto& c : cases) {
        pageSends(s, "pulo://set_title/" + c.sent);
        // Only the first 40 bytes go into the failure text, as one row sends a million.
        EXPECT_EQ(c.shown, s->getTitleLabel()->getString()) << c.sent.substr(0, 40);
    }
}

// Acceptance depends on the page showing when the message is sent. The scheme counts as well as
// the host and port: the https row differs from the opened address only there and in having no
// "/next", and it is refused.
TEST_F(WebViewSceneTest, OnlyTheOpenedOriginAndTheMakersSiteMayTalkToTheApp) {
    std::vector<std::string> got;
    WebViewScene* s = push(WebViewScene::createScene(
        "http://127.0.0.1:9/item", [&](WebViewScene*, const std::string& m) { got.push_back(m); }));
    ASSERT_NE(nullptr, s);
    testing_support::CapturedLog log;
    const struct {
        std::string page;
        bool accepted;
    } cases[] = {
        {"http://127.0.0.1:9/item/next", true},
        {getBuiltInAppUrl() + "/puzzles", true},
        {Downloader::getServerUrl() + "/pulo/items/a.html", true},
        {"http://ads.example.org/banner", false},
        {"https://127.0.0.1:9/item", false},
        {"data:text/html,x", false},
    };
    for (const auto& c : cases) {
        // Emptied for each row, so a message accepted from an earlier page cannot count for this
        // one.
        got.clear();
        backend(s)->navigate(c.page);
        pageSends(s, "pulo://download?id=a");
        EXPECT_EQ(c.accepted, !got.empty()) << c.page;
        // The bar's title may come from any page.
        pageSends(s, "pulo://set_title/" + std::to_string(&c - cases));
        // The title is the row's index, so one left over from the row before would not match.
        EXPECT_EQ(std::to_string(&c - cases), s->getTitleLabel()->getString()) << c.page;
    }
    // A dropped message leaves a log line that names both the message and the page it came from.
    EXPECT_TRUE(
        log.contains("page message dropped: pulo://download?id=a from http://ads.example.org/banner"));
}

TEST_F(WebViewSceneTest, ALocalPageIsReadFromTheAssetsAndMayTalkToTheApp) {
    int calls = 0;
    WebViewScene* s =
        push(WebViewScene::createScene("solver.html", [&](WebViewScene*, const std::string&) { ++calls; }));
    ASSERT_NE(nullptr, s);
    // A name without a scheme goes to loadFile, where a web address goes to loadURL.
    EXPECT_EQ("loadFile solver.html", backend(s)->calls().at(0));
    pageSends(s, "pulo://done");
    EXPECT_EQ(1, calls);
}

TEST_F(WebViewSceneTest, BackGoesBackInThePageFirstThenPopsOnce) {
    WebViewScene* s = push(WebViewScene::createScene("http://pulo.example.net/a", nullptr));
    ASSERT_NE(nullptr, s);
    backend(s)->navigate("http://pulo.example.net/b");
    // With two pages in the history, closing only steps back from b to a and the screen stays.
    s->close();
    EXPECT_EQ(s, harness.findByType<WebViewScene>());
    EXPECT_EQ((std::vector<std::string>{"http://pulo.example.net/a"}), backend(s)->history());

    // Two back actions in one frame (a page message and the key) leave once.
    harness.keyRelease(engine::EventKeyboard::KeyCode::KEY_BACK, true);
    // No frame is stepped between the key and this call, so both requests arrive before the first
    // pop has finished.
    s->close();
    harness.stepUntilTransitionDone();
    EXPECT_EQ(base, harness.director()->getRunningScene());
    // One scene left on the stack means a single pop; a second one would have taken the base scene
    // too.
    EXPECT_EQ(1u, harness.director()->getSceneStack().size());
}

// The page has somewhere to go back to, so close would stay on the screen here, while leave pops
// it at once.
TEST_F(WebViewSceneTest, LeaveIgnoresThePagesHistory) {
    WebViewScene* s = push(WebViewScene::createScene("http://pulo.example.net/a", nullptr));
    backend(s)->navigate("http://pulo.example.net/b");
    s->leave();
    harness.stepUntilTransitionDone();
    EXPECT_EQ(base, harness.director()->getRunningScene());
}

TEST_F(WebViewSceneTest, AMessageAfterTheExitBeganIsNotForwarded) {
    int calls = 0;
    WebViewScene* s = push(WebViewScene::createScene("http://pulo.example.net/a",
                                                     [&](WebViewScene*, const std::string&) { ++calls; }));
    RecordingWebViewBackend* b = backend(s);
    // Keeps the screen, and the backend b points to, alive when the pop drops the scene. The
    // release at the end balances it.
    s->retain();
    s->leave();
    // One frame gets the exit under way without finishing the slide, so the message comes from a
    // screen that is leaving but still exists.
    harness.step();
    b->navigate("pulo://download/1");
    harness.stepUntilTransitionDone();
    EXPECT_EQ(0, calls);
    s->release();
}

TEST_F(WebViewSceneTest, TheWritableDirectoryIsSearchedFirstAndListedOnce) {
    auto* fu = engine::FileUtils::getInstance();
    // Opening the screen several times would show a search path that is added again on each visit.
    for (int i = 0; i < 3; ++i) {
        WebViewScene* s = push(WebViewScene::createScene("http://pulo.example.net/a", nullptr));
        s->leave();
        harness.stepUntilTransitionDone();
    }
    const std::vector<std::string> paths = fu->getSearchPaths();
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(fu->getWritablePath(), paths.front());
    EXPECT_EQ(1, std::count(paths.begin(), paths.end(), fu->getWritablePath()));
}

// ---- the user-puzzles page ----

TEST_F(WebViewSceneTest, TheAppUrlComesFromTheStoredSettingsOnlyOnTheMakersHosts) {
    const std::string builtIn = getBuiltInAppUrl();
    // The built-in address with text put before its host.
    auto hostAfter = [&](const std::string& text) {
        return builtIn.substr(0, builtIn.find("://") + 3) + text + builtIn.substr(builtIn.find("://") + 3);
    };
    // Each row but the first is a settings file that must leave the built-in address in force: a
    // root of the wrong type, a value of the wrong type, a foreign host, another scheme, or text
    // before the host. The four backslashes in the source are two in the file and a single one
    // once the JSON is read.
    const struct {
        std::string file;  // empty: no file
        std::string expected;
    } cases[] = {
        {"", builtIn},
        {"[1]", builtIn},
        {"{\"app_url\": 5}", builtIn},
        {"{\"app_url\": \"http://evil.example.org\"}", builtIn},
        {"{\"app_url\": \"javascript:alert(1)\"}", builtIn},
        // A browser reads the host before the backslash.
        {"{\"app_url\": \"" + hostAfter("evil.example\\\\@") + "\"}", builtIn},
        {"{\"app_url\": \"" + hostAfter("player@") + "\"}", builtIn},
    };
    for (const auto& c : cases) {
        // Removes the previous row's file, so that the row with no text really runs without one.
        std::remove(dir.file("ads.json").c_str());
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // getAppUrl reads it.
        if (!c.file.empty()) std::ofstream(dir.file("ads.json")) << c.file;
        EXPECT_EQ(c.expected, getAppUrl()) << c.file;
    }
    // The same host with a longer path is accepted, and the log then says where the address came
    // from.
    const std::string moved = builtIn + "/v2";
    std::ofstream(dir.file("ads.json")) << "{\"app_url\": \"" << moved << "\"}";
    testing_support::CapturedLog log;
    EXPECT_EQ(moved, getAppUrl());
    EXPECT_TRUE(log.contains("app url from ads.json: " + moved));
}

TEST_F(WebViewSceneTest, TheUserPuzzlesPageOpensInTheLocaleAndGoesBackToANewTitle) {
    WebViewScene* s = push(UserPuzzlesScene::createScene());
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(getAppUrl() + "/puzzles?lang=" + MyResources::getInstance()->getLocaleCode(), s->getUrl());
    // Gives the page a history that an ordinary page screen would step back through on close.
    backend(s)->navigate(getAppUrl() + "/puzzles/2");
    s->close();  // the page's history is not used
    harness.stepUntilTransitionDone();
    // The base scene is a plain one, so a title screen found here must have been newly made.
    EXPECT_NE(nullptr, harness.findByType<TitleScene>());
}

// A size outside the accepted set, a missing or empty one, and a number too large for an int all
// end in the same error popup.
TEST_F(WebViewSceneTest, MakeMessagesOpenTheMakerAtOnlyTheFiveSizes) {
    const struct {
        const char* message;
        int size;  // 0: the error popup
    } cases[] = {
        {"make?size=10", 10},
        {"make?size=25", 25},
        {"make?size=30", 30},
        {"make?size=12", 0},
        {"make", 0},
        {"make?size=", 0},
        {"make?size=99999999999999999999", 0},
    };
    for (const auto& c : cases) {
        WebViewScene* s = push(UserPuzzlesScene::createScene());
        pageSends(s, std::string("pulo://") + c.message);
        EXPECT_EQ(c.size == 0, popupSays("error_desc")) << c.message;
        if (c.size != 0) {
            // The maker replaces the page, sliding in from the right.
            EXPECT_NE(nullptr,
                      dynamic_cast<engine::TransitionSlideInR*>(harness.director()->getRunningScene()))
                << c.message;
            harness.stepUntilTransitionDone();
            DrawScene* maker = harness.findByType<DrawScene>();
            ASSERT_NE(nullptr, maker) << c.message;
            EXPECT_EQ(c.size, maker->getSize());
            // Clears the maker away, so the next row starts from an empty scene.
            harness.runScene(engine::Scene::create());
            continue;
        }
        // The popup has to be gone before the next row, or popupSays would find it there and take
        // it for that row's result.
        for (Popup* p : harness.findAllByType<Popup>()) p->hide(false, true);
        harness.step(30);
        s->leave();
        harness.stepUntilTransitionDone();
        harness.runScene(engine::Scene::create());
    }
}

TEST_F(WebViewSceneTest, LoadedMessagesMarkOnlyClearedPuzzles) {
    Board one = Board::fromRows({"#.........", "..........", "..........", "..........", "..........",
                                 "..........", "..........", "..........", "..........", ".........."});
    Board two = one;
    // Each board has one more filled cell than the last, 1, 2 and 3, so the three codes differ.
    two.setCell(1, 0, 1);
    Board three = two;
    three.setCell(2, 0, 1);
    const std::string cleared = PuzzleCode::encode(one), playing = PuzzleCode::encode(two),
                      unknown = PuzzleCode::encode(three);
    ValueMap data;
    // The second entry has play time but is not cleared, so time spent alone must not mark a
    // puzzle. The third code gets no entry at all.
    data[cleared] =
        ValueMap{{"cleared", Value(true)}, {"cleared_play_time", Value(500)}, {"play_time", Value(0)}};
    data[playing] =
        ValueMap{{"cleared", Value(false)}, {"cleared_play_time", Value(0)}, {"play_time", Value(9)}};
    UserData::getInstance()->saveDataForPkg(PuzzleFacts::kUserPuzzlesPackage, data);

    WebViewScene* s = push(UserPuzzlesScene::createScene());
    // Loading the page may already have run scripts, so the test counts from here.
    const size_t before = evaluated(s).size();
    // The list is separated by colons. Its last entry is no puzzle code and holds quotes that
    // would end the string in the script; the single script expected below shows that it is left
    // out.
    pageSends(s, "pulo://loaded?list=" + cleared + ":" + playing + ":" + unknown + ":x')-alert(1)-(':");
    const std::vector<std::string> scripts = evaluated(s);
    ASSERT_EQ(before + 1, scripts.size());
    EXPECT_EQ("addSolvedPuzzle('" + cleared + "')", scripts.back());
}

// The pid is the puzzle's code and the optional pzname a percent-encoded title. A message without
// a code that decodes opens nothing.
TEST_F(WebViewSceneTest, PlayMessagesOpenTheSharedPuzzle) {
    Board cells = Board::fromRows({"##........", "#.........", "..........", "..........", "..........",
                                   "..........", "..........", "..........", "..........", ".........#"});
    const std::string code = PuzzleCode::encode(cells);
    const struct {
        std::string message;
        bool opens;
        std::string title;
    } cases[] = {
        {"play?pid=" + code, true, ""},
        {"play?pid=" + code + "&pzname=%e3%81%82", true, "\xe3\x81\x82"},
        {"play?pid=" + code + "&pzname", false, ""},  // "&" without its eight characters
        {"play?pid=", false, ""},
        {"play&pzname=x", false, ""},
        {"play?pid=notacode", false, ""},
    };
    for (const auto& c : cases) {
        WebViewScene* s = push(UserPuzzlesScene::createScene());
        pageSends(s, "pulo://" + c.message);
        harness.stepUntilTransitionDone();
        GameScene* game = harness.findByType<GameScene>();
        EXPECT_EQ(c.opens, game != nullptr) << c.message;
        // Each row ends in exactly one of two ways, the game or the popup.
        EXPECT_EQ(!c.opens, popupSays("cannot_show_puzzle")) << c.message;
        if (game) {
            // The game goes by the code, whether or not a title was sent.
            EXPECT_EQ(code, game->getPuzzleName()) << c.message;
        }
        harness.runScene(engine::Scene::create());
    }
}

// ---- the title screen's ways in ----

TEST_F(WebViewSceneTest, TheTitleOpensTheSocialPageWhenTheNativeOneCannotAndTheCatalogueFromTheStrip) {
    std::ofstream(dir.file("items.json")) << "{\"items\": []}";
    // The package named "more" is the one that leads to the shop at the end of the test.
    UserData::getInstance()->_pkgs = {"animals", "more"};
    // Without the Java side's page.
    ASSERT_TRUE(harness.runScene(TitleScene::createScene()));
    TitleScene* title = harness.findByType<TitleScene>();
    harness.tap(engine::Vec2(152, 1280 - 51));
    harness.stepUntilTransitionDone();
    WebViewScene* page = harness.findByType<WebViewScene>();
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(0u, page->getUrl().rfind("https://", 0));
    page->close();
    harness.stepUntilTransitionDone();
    EXPECT_EQ(title, harness.findByType<TitleScene>());  // popped back to the same title

    // A page named by the setting instead (the desktop's, on the site stand-in).
    setenv("PULO_SOCIAL_URL", "http://127.0.0.1:9/social", 1);
    ASSERT_TRUE(harness.runScene(TitleScene::createScene()));
    harness.tap(engine::Vec2(152, 1280 - 51));
    // The variable belongs to the whole process, so it is removed as soon as the tap has been made
    // and cannot reach later tests.
    unsetenv("PULO_SOCIAL_URL");
    harness.stepUntilTransitionDone();
    page = harness.findByType<WebViewScene>();
    ASSERT_NE(nullptr, page);
    EXPECT_EQ("http://127.0.0.1:9/social", page->getUrl());
    page->close();
    harness.stepUntilTransitionDone();
    // The title was created again for the second visit, so the earlier pointer must not be used.
    title = harness.findByType<TitleScene>();
    ASSERT_NE(nullptr, title);

    // Opens the package directly, without a tap on the strip.
    for (const auto& pkg : title->getPackages())
        if (pkg->_name == "more") title->openPackage(pkg);
    harness.stepUntilTransitionDone();
    EXPECT_NE(nullptr, harness.findByType<ShopScene>());
}

}  // namespace
