#pragma once

#include <SDL.h>

#include "engine/GLContext.h"
#include "engine/GLView.h"

namespace desktop {

// The SDL window's GL ES 2 context.
class WindowGLContext : public engine::GLContext {
public:
    WindowGLContext(SDL_Window* window, SDL_GLContext context) : _window(window), _context(context) {}
    ~WindowGLContext() override;

    bool makeCurrent() override;
    void swapBuffers() override;
    bool isReady() const override { return _context != nullptr; }
    int getWidth() const override;
    int getHeight() const override;

private:
    SDL_Window* _window;
    SDL_GLContext _context;
};

// The engine's view over an SDL window: the mouse is finger 0, Escape is the back key, the keys
// the game knows reach it as the engine's key codes, and minimising the window sends the app to
// the background.
class DesktopGLView : public engine::GLView {
public:
    // Null (with a message) when there is no display or no GL ES 2 context. A width or height of
    // 0 or less takes defaultWindowSize of the display's usable height.
    static DesktopGLView* createWindow(const std::string& title, int width, int height);
    // About 85 % of the usable height at the 9 : 16 design shape, never below 405 x 720 (also
    // when the height is unknown, 0).
    static SDL_Point defaultWindowSize(int usableHeight);
    ~DesktopGLView() override;

    void pollEvents() override;
    bool isOpenGLReady() const override { return _gl != nullptr; }
    void swapBuffers() override;
    bool windowShouldClose() const override { return _closeRequested; }

    // Maps an SDL key to the engine's code; KEY_NONE for keys the game does not use.
    static engine::EventKeyboard::KeyCode mapKey(SDL_Keycode key);

    // The window the desktop web view places its pages in.
    SDL_Window* sdlWindow() const { return _window; }

private:
    DesktopGLView() = default;
    void handleEvent(const SDL_Event& e);
    // Where the pointer is over the window, in window points; unchanged when it is elsewhere.
    void pointerInWindow(int* x, int* y) const;

    SDL_Window* _window = nullptr;
    WindowGLContext* _gl = nullptr;
    bool _mouseDown = false;
    bool _closeRequested = false;
    bool _minimized = false;
};

}  // namespace desktop
