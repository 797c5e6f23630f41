// The desktop web view with real WebKit pages, in an X display of its own (Xvfb), against the
// loopback stand-in of the maker's site.
#include <GLES2/gl2.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Classes/WebViewScene.h"
#include "Classes/logic/UrlOrigin.h"
#include "desktop/webkit/WebKitWebView.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/Scene.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Image.h"
#include "platform/WebView.h"
#include "tests/support/Harness.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestServer.h"
#include "tests/webkit/GameWindow.h"
#include "tests/webkit/XvfbDisplay.h"

// Last: Xlib's macros (None, Bool, ...) would clash with the headers above.
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "tests/webkit/ChildWindows.h"

using platform::WebView;

namespace {

constexpr int kWindowWidth = 360;
constexpr int kWindowHeight = 640;

// The window as the player sees it, for a look at the page inside the game.
void saveWindow(Display* display, Window window, const std::string& path) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, window, &a)) return;
    XImage* img = XGetImage(display, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!img) return;
    std::vector<unsigned char> rgba;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            unsigned long p = XGetPixel(img, x, y);
            rgba.insert(rgba.end(), {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                     static_cast<unsigned char>(p), 255});
        }
    }
    XDestroyImage(img);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    auto* image = new engine::Image();
    if (image->initWithRawData(rgba.data(), rgba.size(), a.width, a.height, 8, false)) {
        image->saveToFile(path, false);
    }
    image->release();
}

struct Reports {
    std::mutex mutex;
    std::vector<std::string> finished;
    std::vector<std::string> failed;
    std::vector<std::pair<std::string, std::string>> messages;  // url, page

    template <class T>
    T read(T Reports::*which) {
        std::lock_guard<std::mutex> lock(mutex);
        return this->*which;
    }
};

class WebKitWebViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testing_support::xvfbDisplay().isRunning()) << "Xvfb did not start";
        ASSERT_TRUE(server.isRunning());
        // A GL ES window like the game's, drawn in a plain colour every frame.
        ASSERT_EQ("", gameWindow.open("web view test", kWindowWidth, kWindowHeight));
        window = gameWindow.window;
        gl = gameWindow.gl;

        // The page screen's layout: the page under a bar of 103 design units.
        auto* scene = engine::Scene::create();
        view = WebView::create();
        view->setAnchorPoint(engine::Vec2(0.f, 0.f));
        view->setPosition(engine::Vec2(0.f, 0.f));
        view->setContentSize(engine::Size(720.f, 1280.f - 103.f));
        view->setJavascriptInterfaceScheme("pulo");
        view->setOnDidFinishLoading([this](WebView*, const std::string& url) {
            std::lock_guard<std::mutex> lock(reports.mutex);
            reports.finished.push_back(url);
        });
        view->setOnDidFailLoading([this](WebView*, const std::string& url) {
            std::lock_guard<std::mutex> lock(reports.mutex);
            reports.failed.push_back(url);
        });
        view->setOnJSCallback([this](WebView*, const std::string& url, const std::string& page) {
            std::lock_guard<std::mutex> lock(reports.mutex);
            reports.messages.emplace_back(url, page);
        });
        scene->addChild(view);
        ASSERT_TRUE(h.runScene(scene));
    }

    void TearDown() override {
        if (view) view->removeFromParentAndCleanup(true);
        view = nullptr;
        h.step();
        gameWindow.close();
    }

    // Frames of the game and of GTK until `done` or 30 s.
    bool waitFor(const std::function<bool()>& done, int ms = 30000) {
        return gameWindow.waitFor(
            done, [this] { h.step(); }, ms);
    }

    bool loaded(const std::string& url) {
        return waitFor([&] {
            auto f = reports.read(&Reports::finished);
            return !f.empty() && f.back() == url;
        });
    }

    size_t messageCount() { return reports.read(&Reports::messages).size(); }

    Display* x11Display() { return testing_support::x11DisplayOf(window); }
    Window x11Window() { return testing_support::x11WindowOf(window); }
    // The page's child window, when mapped.
    bool childGeometry(XWindowAttributes* out) { return testing_support::mappedChildWindow(window, out); }
    // Where the element of `id` is, in the page's own coordinates.
    bool elementCentre(const std::string& id, int* x, int* y) {
        const size_t before = messageCount();
        view->evaluateJS("var r = document.getElementById('" + id +
                         "').getBoundingClientRect();"
                         "location.href = 'pulo://probe/' + Math.round(r.left + r.width / 2) + ',' + "
                         "Math.round(r.top + r.height / 2)");
        if (!waitFor([&] { return messageCount() > before; })) return false;
        return std::sscanf(reports.read(&Reports::messages).back().first.c_str(), "pulo://probe/%d,%d", x,
                           y) == 2;
    }
    // A real click of the first button at a point of the page.
    void click(const XWindowAttributes& page, int x, int y) {
        Display* display = x11Display();
        int wx = 0, wy = 0;
        Window unused = 0;
        XTranslateCoordinates(display, x11Window(), DefaultRootWindow(display), page.x + x, page.y + y, &wx,
                              &wy, &unused);
        XTestFakeMotionEvent(display, -1, wx, wy, CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
    }
    void typeKey(KeySym key) {
        Display* display = x11Display();
        const KeyCode code = XKeysymToKeycode(display, key);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        XFlush(display);
    }

    testing_support::TestServer server;
    engine::test::Harness h{engine::Size(kWindowWidth, kWindowHeight), engine::Size(720.f, 1280.f)};
    testing_support::GameWindow gameWindow;
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    WebView* view = nullptr;
    Reports reports;
};

// An item page of the site loads; its "download" link (clicked by a script run without a result)
// is reported with the whole URL and the page it came from, and is not followed; a script's own
// navigation to the scheme comes the same way.
TEST_F(WebKitWebViewTest, SchemeLinksReachTheListenerWithTheirPage) {
    const std::string page = server.url("/pulo/items/pkg_sample.html?lang=en");
    view->loadURL(page);
    ASSERT_TRUE(loaded(page));

    view->evaluateJS("document.getElementById('download').click()");
    ASSERT_TRUE(waitFor([&] { return messageCount() >= 1; }));
    view->evaluateJS("location.href = 'pulo://set_title/' + encodeURIComponent(document.title)");
    ASSERT_TRUE(waitFor([&] { return messageCount() >= 2; }));

    auto messages = reports.read(&Reports::messages);
    EXPECT_EQ(messages[0], std::make_pair(std::string("pulo://download?id=pkg_sample"), page));
    EXPECT_EQ(messages[1], std::make_pair(std::string("pulo://set_title/Sample"), page));
    // The page stayed: nothing else loaded and nothing failed.
    EXPECT_EQ(reports.read(&Reports::finished), std::vector<std::string>{page});
    EXPECT_TRUE(reports.read(&Reports::failed).empty());
    EXPECT_FALSE(view->canGoBack());
}

// The upload page posts the puzzle to the site and then reports "success"; its Cancel reports
// "cancel". The uploaded puzzle is then on the user-puzzles page.
TEST_F(WebKitWebViewTest, UploadPageReportsSuccessAndCancel) {
    const std::string code = "Cgr_AwAAAAAAAAAAAAAA";  // 10 x 10, the top row filled
    const std::string page = server.url("/upload-puzzle?img=" + code + "&name=Ann&lang=en");
    view->loadURL(page);
    ASSERT_TRUE(loaded(page));
    view->evaluateJS(
        "document.getElementById('caption').value = 'Top row'; document.getElementById('upload').click()");
    ASSERT_TRUE(waitFor([&] { return messageCount() >= 1; }));
    EXPECT_EQ(reports.read(&Reports::messages)[0], std::make_pair(std::string("pulo://success"), page));
    EXPECT_NE(server.requestsJson().find("caption=Top+row"), std::string::npos);

    view->evaluateJS("document.getElementById('cancel').click()");
    ASSERT_TRUE(waitFor([&] { return messageCount() >= 2; }));
    EXPECT_EQ(reports.read(&Reports::messages)[1].first, "pulo://cancel");

    const std::string list = server.url("/puzzles?lang=en");
    view->loadURL(list);
    ASSERT_TRUE(loaded(list));
    ASSERT_TRUE(waitFor([&] { return messageCount() >= 3; }));
    const std::string loadedMessage = reports.read(&Reports::messages)[2].first;
    EXPECT_NE(loadedMessage.find(":" + code), std::string::npos) << loadedMessage;
}

// A local page is read from the assets with its scripts, even when the writable directory, first
// in the search paths, holds a file of the same name.
TEST_F(WebKitWebViewTest, LocalPagesComeFromTheAssets) {
    testing_support::TempDir assets, writable;
    auto write = [](const std::string& path, const std::string& who) {
        FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fprintf(f, "<html><body><script>location.href = 'pulo://local/%s';</script></body></html>",
                     who.c_str());
        std::fclose(f);
    };
    write(assets.file("local.html"), "asset");
    write(writable.file("local.html"), "download");
    auto* files = engine::FileUtils::getInstance();
    files->setAssetRoot(assets.path());
    files->setWritablePath(writable.path());
    files->setSearchPaths({writable.path(), assets.path()});

    view->loadFile("local.html");
    ASSERT_TRUE(waitFor([&] { return messageCount() >= 1; }));
    EXPECT_EQ(reports.read(&Reports::messages)[0].first, "pulo://local/asset");
    EXPECT_EQ(reports.read(&Reports::messages)[0].second, "file://" + assets.file("local.html"));

    view->loadFile("../local.html");  // not an asset: nothing loads
    waitFor([] { return false; }, 500);
    EXPECT_EQ(messageCount(), 1u);
}

// A click into the page gives it the keyboard: typed letters reach its text field, while Escape
// still reaches the game as the back key; a click into the game takes the keyboard back.
TEST_F(WebKitWebViewTest, PageTakesTheKeyboardAndEscapeStaysTheBackKey) {
    std::vector<std::string> keys;
    auto* listener = engine::EventListenerKeyboard::create();
    listener->onKeyPressed = [&](engine::EventKeyboard::KeyCode k, engine::Event*) {
        keys.push_back("press " + std::to_string(static_cast<int>(k)));
    };
    listener->onKeyReleased = [&](engine::EventKeyboard::KeyCode k, engine::Event*) {
        keys.push_back("release " + std::to_string(static_cast<int>(k)));
    };
    h.director()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    const std::string page = server.url("/upload-puzzle?img=Cgr_AwAAAAAAAAAAAAAA&name=Ann&lang=en");
    view->loadURL(page);
    ASSERT_TRUE(loaded(page));
    XWindowAttributes a{};
    ASSERT_TRUE(waitFor([&] { return childGeometry(&a); }, 10000));
    int x = 0, y = 0;
    ASSERT_TRUE(elementCentre("caption", &x, &y));
    click(a, x, y);
    waitFor([] { return false; }, 300);
    typeKey(XK_h);
    typeKey(XK_i);
    typeKey(XK_Escape);
    waitFor([] { return false; }, 300);
    const size_t before = messageCount();
    view->evaluateJS("location.href = 'pulo://probe/' + document.getElementById('caption').value");
    ASSERT_TRUE(waitFor([&] { return messageCount() > before; }));
    EXPECT_EQ(reports.read(&Reports::messages).back().first, "pulo://probe/hi");
    const int back = static_cast<int>(engine::EventKeyboard::KeyCode::KEY_BACK);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"press " + std::to_string(back), "release " + std::to_string(back)}));

    XWindowAttributes game{};
    click(game, 10, 10);  // on the bar above the page
    waitFor([] { return false; }, 300);
    typeKey(XK_x);
    waitFor([] { return false; }, 300);
    view->evaluateJS("location.href = 'pulo://probe/' + document.getElementById('caption').value");
    ASSERT_TRUE(waitFor([&] { return messageCount() > before + 1; }));
    EXPECT_EQ(reports.read(&Reports::messages).back().first, "pulo://probe/hi");
    h.director()->getEventDispatcher()->removeEventListener(listener);
}

// Pages link to each other; back returns to the first page; a load stopped on its way is neither
// a failure nor a finished page.
TEST_F(WebKitWebViewTest, HistoryBackAndStop) {
    const std::string first = server.url("/puzzles?lang=ja");
    view->loadURL(first);
    ASSERT_TRUE(loaded(first));
    // The user-puzzles page reports its puzzles once loaded.
    ASSERT_TRUE(waitFor([&] { return messageCount() >= 1; }));
    EXPECT_EQ(reports.read(&Reports::messages)[0].first.rfind("pulo://loaded?list=", 0), 0u);
    EXPECT_EQ(reports.read(&Reports::messages)[0].second, first);

    const std::string second = server.url("/pulo/items/pkg_sample.html?lang=ko");
    view->evaluateJS("location.href = '" + second + "'");
    ASSERT_TRUE(loaded(second));
    EXPECT_TRUE(view->canGoBack());
    view->goBack();
    ASSERT_TRUE(loaded(first));

    const size_t finishedBefore = reports.read(&Reports::finished).size();
    view->loadURL(server.url("/fault/delay-4000/puzzles"));
    view->stopLoading();
    waitFor([] { return false; }, 1500);
    EXPECT_EQ(reports.read(&Reports::finished).size(), finishedBefore);
    EXPECT_TRUE(reports.read(&Reports::failed).empty());

    // A page that is not there is reported as failed.
    const std::string missing = server.url("/fault/reset/nothing.html");
    view->loadURL(missing);
    ASSERT_TRUE(waitFor([&] { return !reports.read(&Reports::failed).empty(); }));
    EXPECT_EQ(reports.read(&Reports::failed).back(), missing);
}

// The page is a child window of the game window over the node's rectangle, follows the node, and
// takes the mouse: a real click on its "make" link reaches the listener.
TEST_F(WebKitWebViewTest, PageSitsOverTheNodeAndTakesClicks) {
    const std::string page = server.url("/puzzles?lang=en");
    view->loadURL(page);
    ASSERT_TRUE(loaded(page));
    ASSERT_TRUE(waitFor([&] { return messageCount() >= 1; }));  // "loaded"

    Display* display = x11Display();
    const Window parent = x11Window();
    // 720 x 1177 design units at half scale, below the bar: (0, 51.5) to (360, 640) in pixels.
    XWindowAttributes a{};
    ASSERT_TRUE(waitFor([&] { return childGeometry(&a) && a.width == 360 && a.height == 589; }, 10000))
        << a.x << "," << a.y << " " << a.width << "x" << a.height;
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(a.y, 52);

    // WebKit painted the page there: its background colour, seen in the game window.
    auto pixel = [&](int x, int y) {
        XImage* img = XGetImage(display, parent, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!img) return 0ul;
        unsigned long p = XGetPixel(img, 0, 0) & 0xffffff;
        XDestroyImage(img);
        return p;
    };
    EXPECT_TRUE(waitFor([&] { return pixel(10, 60) == 0xf4f1ea; }, 10000)) << std::hex << pixel(10, 60);
    EXPECT_EQ(pixel(10, 20), 0xcc1a1au) << std::hex << pixel(10, 20);  // the game's drawing above it
    saveWindow(display, parent, std::string(PULO_BINARY_DIR) + "/test-webkit/page.png");

    view->setPosition(engine::Vec2(100.f, 0.f));
    ASSERT_TRUE(waitFor([&] { return childGeometry(&a) && a.x == 50; }, 10000)) << a.x;

    // A click on the "make 20" link.
    view->setPosition(engine::Vec2(0.f, 0.f));
    ASSERT_TRUE(waitFor([&] { return childGeometry(&a) && a.x == 0; }, 10000));
    int x = 0, y = 0;
    ASSERT_TRUE(elementCentre("make-20", &x, &y));
    click(a, x, y);
    ASSERT_TRUE(waitFor([&] { return messageCount() >= 3; }, 10000));
    EXPECT_EQ(reports.read(&Reports::messages)[2], std::make_pair(std::string("pulo://make?size=20"), page));

    // Hidden with its node.
    view->setVisible(false);
    EXPECT_TRUE(waitFor([&] { return !childGeometry(&a); }, 10000));
}

// What WebKit makes of a URL: "invalid", or its scheme, host and port (with the default filled in).
std::string webKitOrigin(const std::string& reading) {
    if (reading == "invalid") return reading;
    const size_t colon = reading.find(": ");
    const size_t blank = reading.find(' ', colon + 2);
    const std::string scheme = reading.substr(0, colon);
    std::string port = reading.substr(blank + 1);
    if (port.empty()) port = scheme == "https" ? "443" : "80";
    return scheme + " " + reading.substr(colon + 2, blank - colon - 2) + " " + port;
}

std::string gameOrigin(const UrlOrigin& o) {
    return o.scheme + " " + o.host + " " + std::to_string(o.port);
}

// Every URL the game reads has the origin WebKit gives it; the ones it refuses are those a
// browser may read otherwise than RFC 3986 does. WebKit's parser reads the table in the page;
// the addresses that reach the loopback server are loaded too, and the page's reported address
// has the game's origin of the address it was opened with.
TEST_F(WebKitWebViewTest, TheGameReadsEveryOriginAsWebKitDoesOrRefusesTheUrl) {
    const std::string port = std::to_string(server.port());
    const struct {
        std::string url;
        bool read;  // by the game
    } cases[] = {
        {"http://evil.example\\@127.0.0.1:" + port + "/", false},
        {"http://127.0.0.1:" + port + "\\@127.0.0.1:9/", false},
        {"http://evil.example/\\@127.0.0.1/", false},
        {"http://user:pw@127.0.0.1:" + port + "/", false},
        {"http://@127.0.0.1/", false},
        {"http://a.example%2F@b.example/", false},
        {"http://evil.example%40127.0.0.1/", false},
        {"http://a.example#@evil.example/", true},
        {"http://a.example?@evil.example/", true},
        {"http://127%2E0%2E0%2E1:" + port + "/", true},
        {"http://a%2Eexample/", true},
        {"http://a.example%2Fb/", false},
        {"http://a.exa%6Dple/", true},
        {"HTTP://Pulo.Example.NET/", true},
        {"http://%41.example/", true},
        {"http://a.example:80/", true},
        {"https://a.example:443/", true},
        {"http://a.example:443/", true},
        {"http://a.example:0080/", true},
        {"http://a.example:/", true},
        {"http://a.example:65536/", false},
        {"http://[::1]:" + port + "/", true},
        {"http://[0:0:0:0:0:0:0:1]/", true},
        {"http://[::ffff:127.0.0.1]/", true},
        {"http://[::FFFF:7F00:1]/", true},
        {"http://[1:0:0:2::3:0]/", true},
        {"http://[::1.2.3.4]/", true},
        {"http://[fe80::1%25eth0]/", false},
        {"http://127.0.0.1./", false},
        {"http://localhost./", true},
        {"http://a.example./", true},
        {"http://a.example../", true},
        {"http://0x7f.1/", true},
        {"http://2130706433/", true},
        {"http://127.1/", true},
        {"http://0177.0.0.1/", true},
        {"http://0.0.0x100/", true},
        {"http://256.0.0.1/", false},
        {"http://1.2.3.4.5/", false},
        {"http://4294967296/", false},
        {"http://08.1/", false},
        {"http://09.0.0.1/", false},
        {"http://1..2/", false},
        {"http://a.1/", false},
        {"http://a.0x1/", false},
        {"http://0x/", false},
        {"http://1.a/", true},
        {"http://1.2.3.-4/", true},
        {"http:///a.example/", true},
        {"http:/a.example/", true},
        {"http://caf\xc3\xa9.example/", false},
        {"http://xn--caf-dma.example/", true},
        {"http://a_b.example/", true},
        {"http://a|b/", false},
        {" http://a.example/", false},
        {"http://a.exa\tmple/", false},
        {"http://a.example/\n", false},
    };
    const std::string page = server.url("/pulo/items/pkg_sample.html?lang=en");
    view->loadURL(page);
    ASSERT_TRUE(loaded(page));
    std::string list;
    for (const auto& c : cases) {
        std::string escaped;
        for (unsigned char b : c.url) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", b);
            escaped += hex;
        }
        list += "decodeURIComponent('" + escaped + "'),";
    }
    view->evaluateJS("var out = [" + list +
                     "].map(function(s) { try { var u = new URL(s); return u.protocol + ' ' + u.hostname + "
                     "' ' + u.port; } catch (e) { return 'invalid'; } });"
                     "location.href = 'pulo://origins/' + encodeURIComponent(out.join('\\n'))");
    ASSERT_TRUE(waitFor([&] { return messageCount() >= 1; }));
    std::istringstream readings(urldecode2(reports.read(&Reports::messages)[0].first.c_str()).substr(15));
    for (const auto& c : cases) {
        std::string reading;
        ASSERT_TRUE(std::getline(readings, reading)) << c.url;
        UrlOrigin o;
        ASSERT_EQ(c.read, UrlOrigin::parse(c.url, o)) << c.url << " (WebKit: " << reading << ")";
        if (c.read) {
            EXPECT_EQ(webKitOrigin(reading), gameOrigin(o)) << c.url;
        }
    }

    for (const std::string& url :
         {"http://127.1:" + port + "/pulo/items/pkg_sample.html", "http://0x7f.0.0.1:" + port + "/puzzles",
          "http://127%2E0%2E0%2E1:" + port + "/puzzles", "HTTP://127.0.0.1:0" + port + "/puzzles"}) {
        const size_t before = messageCount();
        const size_t finished = reports.read(&Reports::finished).size();
        view->loadURL(url);
        ASSERT_TRUE(waitFor([&] { return reports.read(&Reports::finished).size() > finished; })) << url;
        view->evaluateJS("location.href = 'pulo://probe'");
        ASSERT_TRUE(waitFor([&] { return messageCount() > before; })) << url;
        const std::string reported = reports.read(&Reports::messages).back().second;
        UrlOrigin opened, shown;
        ASSERT_TRUE(UrlOrigin::parse(url, opened)) << url;
        ASSERT_TRUE(UrlOrigin::parse(reported, shown)) << reported;
        EXPECT_EQ(gameOrigin(opened), gameOrigin(shown)) << url << " shown as " << reported;
    }
}

}  // namespace
