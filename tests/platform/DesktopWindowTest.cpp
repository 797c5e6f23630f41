// The desktop window's events that must bring a paused screen back on the glass: exposing,
// restoring or showing the window asks the director for a drawn frame even while rendering
// pauses; other window events do not.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "desktop/DesktopWindow.h"
#include "engine/Director.h"

// Outside the anonymous namespace, so the pointer is kept as it stands.
desktop::DesktopGLView* g_keptWindow = nullptr;

namespace {

TEST(DesktopWindow, ExposeRestoreAndShowDrawAFrameOverThePause) {
    // No display here: SDL's offscreen driver has windows and GL ES contexts of its own.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    desktop::DesktopGLView* view = desktop::DesktopGLView::createWindow("Pulo", 90, 160);
    if (!view) GTEST_SKIP() << "no offscreen SDL window";
    view->retain();
    engine::Director* director = engine::Director::getInstance();
    const struct {
        Uint8 event;
        bool draws;
    } cases[] = {
        {SDL_WINDOWEVENT_EXPOSED, true}, {SDL_WINDOWEVENT_RESTORED, true},      {SDL_WINDOWEVENT_SHOWN, true},
        {SDL_WINDOWEVENT_MOVED, false},  {SDL_WINDOWEVENT_FOCUS_GAINED, false},
    };
    for (const auto& c : cases) {
        director->renderPaused = true;
        view->pollEvents();
        director->mainLoop(1.f / 60);  // whatever was asked before is drawn and done
        ASSERT_TRUE(director->isRenderPauseEffective());
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = c.event;
        ASSERT_EQ(1, SDL_PushEvent(&e));
        view->pollEvents();
        EXPECT_EQ(c.draws, !director->isRenderPauseEffective()) << static_cast<int>(c.event);
    }
    director->renderPaused = false;
    engine::Director::destroyInstance();
    // The window and SDL stay up to the process's end: closing them unloads the GL libraries SDL
    // opened, and what those keep for the process would no longer be known as theirs.
    g_keptWindow = view;
}

// The window the app opens without --size: about 85 % of the display's usable height at the
// design's 9 : 16 shape, never smaller than 405 x 720.
TEST(DesktopWindow, TheDefaultSizeFollowsTheDisplaysUsableHeight) {
    const struct {
        int usableHeight;
        int width, height;
    } cases[] = {
        {0, 405, 720},      // unknown display
        {768, 405, 720},    // 85 % would be below the least size
        {1040, 497, 884},   // a 1080-line desktop with a panel
        {1410, 673, 1198},  // a 1440-line desktop
        {2120, 1013, 1802},
    };
    for (const auto& c : cases) {
        const SDL_Point size = desktop::DesktopGLView::defaultWindowSize(c.usableHeight);
        EXPECT_EQ(c.width, size.x) << c.usableHeight;
        EXPECT_EQ(c.height, size.y) << c.usableHeight;
    }
}

}  // namespace
