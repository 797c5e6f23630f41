// The app started as the desktop app starts it, on an offscreen 720 x 1280 view, and walked to a
// board as a player goes there (title, package browser, puzzle): shared by the benchmarks that
// measure the real screens.
#pragma once

#include <GLES2/gl2.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Classes/AppInit.h"
#include "Classes/GameScene.h"
#include "Classes/Package.h"
#include "Classes/PackageScene.h"
#include "Classes/TitleScene.h"
#include "desktop/DesktopPlatform.h"
#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/GLViewOffscreen.h"
#include "engine/Scene.h"
#include "engine/Transition.h"
#include "engine/base/FileUtils.h"

namespace bench {

// The package that comes with the app and its 30 x 30 puzzle.
constexpr const char* kBoardPackage = "animals";
constexpr const char* kBoardPuzzle = "30_lion";

// Frames as the window runs them: each one finished before the next starts, as the paced loop and
// the swap keep a window's frames from queueing up in the driver.
inline void frames(int n) {
    for (int i = 0; i < n; ++i) {
        engine::Director::getInstance()->mainLoop(1.f / 60);
        glFinish();
    }
}

// Null when there is no offscreen context or the launch fails. The writable directory is made
// when missing. Returns once the first title frame is drawn and finished.
inline engine::OffscreenGLView* launchApp(const std::string& writableDir) {
    engine::OffscreenGLView* view = engine::OffscreenGLView::create("Pulo", 720, 1280);
    if (!view) {
        std::fprintf(stderr, "no offscreen GL ES 2 context\n");
        return nullptr;
    }
    // No server unless one is given: the first run's downloads fail at once instead of going out.
    setenv("PULO_SERVER_URL", "http://127.0.0.1:9", 0);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setAssetRoot(PULO_ASSET_DIR);
    const std::string writable = writableDir + "/";
    files->createDirectory(writable);
    files->setWritablePath(writable);
    desktop::PlatformConfig config;
    config.writableDir = files->getWritablePath();
    config.windowSize = [](int* w, int* h) {
        *w = 720;
        *h = 1280;
    };
    desktop::installPlatform(config);
    engine::Director::getInstance()->setOpenGLView(view);
    appInit(nullptr, nullptr);
    if (!engine::Application::getInstance()->applicationDidFinishLaunching()) return nullptr;
    for (int i = 0; i < 600; ++i) {
        frames(1);
        if (TitleScene::getCurrentTitleScene()) break;
    }
    if (!TitleScene::getCurrentTitleScene()) {
        std::fprintf(stderr, "no title screen\n");
        return nullptr;
    }
    glFinish();
    return view;
}

// From the title: the package browser of the package, then its puzzle, each sliding in as the
// app opens them; null when the puzzle cannot be opened.
inline GameScene* openBoard(const char* package, const char* puzzleKey) {
    engine::Director* director = engine::Director::getInstance();
    auto pkg = std::make_shared<Package>(package, false);
    engine::Scene* browser = PackageScene::createScene(pkg);
    if (!browser) return nullptr;
    director->replaceScene(engine::TransitionSlideInR::create(0.2f, browser));
    frames(30);
    Package::Puzzle* puzzle = pkg->loadImage(puzzleKey);
    if (!puzzle || !puzzle->image) {
        std::fprintf(stderr, "no puzzle %s of %s\n", puzzleKey, package);
        return nullptr;
    }
    engine::Scene* game = GameScene::createScene(package, puzzleKey, puzzle->title, puzzle->image);
    if (!game) return nullptr;
    director->replaceScene(engine::TransitionSlideInR::create(0.2f, game));
    frames(30);
    engine::Scene* running = director->getRunningScene();
    return running && !running->getChildren().empty()
               ? dynamic_cast<GameScene*>(running->getChildren().front())
               : nullptr;
}

}  // namespace bench
