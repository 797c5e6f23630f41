// The desktop app: runs the game in a window of the 9 : 16 design shape sized to the display (at
// least 405 x 720; --size sets it), or offscreen for a screenshot (405 x 720 unless --size).
//
//   pulo [--link pulo://...]                  play in a window
//   pulo --screenshot FILE [--frames N]       run N frames offscreen and save the last one as PNG
//        [--size WxH] [--click X,Y@FRAME]...  (frame pixels; clicks in design units)

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Classes/AppDelegate.h"
#include "Classes/AppInit.h"
#include "desktop/DesktopGameService.h"
#include "desktop/DesktopPlatform.h"
#include "desktop/DesktopWindow.h"
#include "desktop/FramePacer.h"
#include "desktop/WebKitLoader.h"
#include "engine/Application.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/GLContext.h"
#include "engine/GLViewOffscreen.h"
#include "engine/RenderMode.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Image.h"

namespace {

struct Options {
    std::string link;
    std::string screenshot;
    int frames = 120;
    // 0: the window's default for the display; a screenshot's 405 x 720.
    int width = 0;
    int height = 0;
    struct Click {
        float x, y;
        int frame;
    };
    std::vector<Click> clicks;
};

void usage() {
    std::fprintf(
        stderr,
        "usage: pulo [--link URL] [--screenshot FILE [--frames N] [--size WxH] [--click X,Y@FRAME]...]\n");
}

bool parseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "pulo: %s needs a value\n", what);
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--link") {
            const char* v = next("--link");
            if (!v) return false;
            o.link = v;
        } else if (a == "--screenshot") {
            const char* v = next("--screenshot");
            if (!v) return false;
            o.screenshot = v;
        } else if (a == "--frames") {
            const char* v = next("--frames");
            if (!v) return false;
            o.frames = std::atoi(v);
            if (o.frames < 1) o.frames = 1;
        } else if (a == "--size") {
            const char* v = next("--size");
            if (!v || std::sscanf(v, "%dx%d", &o.width, &o.height) != 2 || o.width < 1 || o.height < 1) {
                std::fprintf(stderr, "pulo: --size takes WxH\n");
                return false;
            }
        } else if (a == "--click") {
            const char* v = next("--click");
            Options::Click c{};
            if (!v || std::sscanf(v, "%f,%f@%d", &c.x, &c.y, &c.frame) != 3) {
                std::fprintf(stderr, "pulo: --click takes X,Y@FRAME\n");
                return false;
            }
            o.clicks.push_back(c);
        } else {
            usage();
            return false;
        }
    }
    return true;
}

std::string writableDir() {
    std::string base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.local/share";
    } else {
        base = "/tmp";
    }
    return base + "/pulo/";
}

// Everything both runs share: files, the platform stand-ins, appInit and the launch hook. False
// when the app cannot start; without its assets it says so on stderr and, given a window, in a
// message box.
bool startGame(engine::GLView* view, const Options& o, SDL_Window* window = nullptr) {
    auto* files = engine::FileUtils::getInstance();
    files->setAssetRoot(PULO_ASSET_DIR);
    if (!AppDelegate::checkAssets()) {
        const std::string message = std::string("The game's files are missing: ") + PULO_ASSET_DIR +
                                    " is missing or empty. Build the app first (make run).";
        std::fprintf(stderr, "pulo: %s\n", message.c_str());
        if (window) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Pulo", message.c_str(), window);
        return false;
    }
    const std::string writable = writableDir();
    files->createDirectory(writable);
    files->setWritablePath(writable);

    desktop::PlatformConfig config;
    config.writableDir = files->getWritablePath();
    config.launchLink = o.link;
    config.windowSize = [view](int* w, int* h) {
        *w = static_cast<int>(view->getFrameSize().width);
        *h = static_cast<int>(view->getFrameSize().height);
    };
    desktop::installPlatform(config);

    auto* director = engine::Director::getInstance();
    director->setOpenGLView(view);
    appInit(nullptr, nullptr);
    return engine::Application::getInstance()->applicationDidFinishLaunching();
}

int runScreenshot(Options o) {
    if (o.width <= 0 || o.height <= 0) {
        o.width = 405;
        o.height = 720;
    }
    engine::OffscreenGLView* view = engine::OffscreenGLView::create("Pulo", o.width, o.height);
    if (!view) {
        std::fprintf(stderr, "pulo: no offscreen GL ES 2 context\n");
        return 1;
    }
    if (!startGame(view, o)) return 1;

    auto* director = engine::Director::getInstance();
    for (int f = 1; f <= o.frames && !director->isEnded(); ++f) {
        for (const auto& c : o.clicks) {
            if (c.frame != f) continue;
            int id = 0;
            engine::Vec2 px = view->designToFrame(engine::Vec2(c.x, c.y));
            view->handleTouchesBegin(1, &id, &px.x, &px.y);
            view->handleTouchesEnd(1, &id, &px.x, &px.y);
        }
        set_draw_call_render_mode(0);
        director->mainLoop(1.f / 60.f);
    }
    std::vector<unsigned char> rgba;
    if (!view->readPixels(rgba)) {
        std::fprintf(stderr, "pulo: cannot read the frame\n");
        return 1;
    }
    auto* image = new engine::Image();
    bool ok =
        image->initWithRawData(rgba.data(), static_cast<long>(rgba.size()), o.width, o.height, 8, false) &&
        image->saveToFile(o.screenshot, false);
    image->release();
    if (!ok) {
        std::fprintf(stderr, "pulo: cannot write %s\n", o.screenshot.c_str());
        return 1;
    }
    std::printf("%s\n", o.screenshot.c_str());
    return 0;
}

int runWindow(const Options& o) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland)) {
        std::fprintf(stderr,
                     "pulo: no display (DISPLAY is not set); try --screenshot FILE to run offscreen\n");
        return 1;
    }
    desktop::DesktopGLView* view = desktop::DesktopGLView::createWindow("Pulo", o.width, o.height);
    if (!view) return 1;
    desktop::installGameService(writableDir());
    desktop::WebKitLoader::install(view->sdlWindow());
    if (!startGame(view, o, view->sdlWindow())) return 1;

    auto* director = engine::Director::getInstance();
    // GTK's pending events run between the game's frames.
    desktop::FramePacer pacer(desktop::WebKitLoader::pump);
    while (!director->isEnded() && !view->windowShouldClose()) pacer.frame();
    // Closing the window is the desktop's way of leaving the app: the play screen saves its board
    // on the way to the background, as it does on the phone.
    if (view->windowShouldClose() && !director->isEnded()) {
        engine::Application::getInstance()->applicationDidEnterBackground();
    }
    engine::AudioEngine::getInstance()->end();
    SDL_Quit();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parseOptions(argc, argv, o)) return 2;
    return o.screenshot.empty() ? runWindow(o) : runScreenshot(o);
}
