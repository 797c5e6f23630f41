/*
 * Opens an SDL window with an OpenGL ES 2 context and turns SDL's events into the engine's
 * touches, key codes and background or foreground calls. createWindow builds the window, the
 * context and the view in that order, and the view's destructor takes them down in reverse. Each
 * frame pollEvents drains SDL's queue through handleEvent, which remembers between events whether
 * the button is held and whether the window is minimised. Positions arrive in window points and
 * leave in drawable pixels, the unit of the view's frame size.
 */
#include "desktop/DesktopWindow.h"

#include <algorithm>
#include <cstdio>

#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/base/Log.h"

namespace desktop {

using engine::EventKeyboard;

// Frees the context only; the window belongs to the view, which destroys it afterwards.
WindowGLContext::~WindowGLContext() {
    if (_context) SDL_GL_DeleteContext(_context);
}

bool WindowGLContext::makeCurrent() {
    return SDL_GL_MakeCurrent(_window, _context) == 0;
}

void WindowGLContext::swapBuffers() {
    SDL_GL_SwapWindow(_window);
}

int WindowGLContext::getWidth() const {
    int w = 0, h = 0;
    // Asks for drawable pixels, not window points: on a high-DPI display a window 405 points wide
    // may be 810 pixels wide.
    SDL_GL_GetDrawableSize(_window, &w, &h);
    return w;
}

int WindowGLContext::getHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    return h;
}

SDL_Point DesktopGLView::defaultWindowSize(int usableHeight) {
    // A usable height of 1000 gives 850 high and 850 * 9 / 16 = 478 wide, the fraction dropped.
    // Below about 848 the floor of 720 takes over, with a width of 405.
    const int height = std::max(720, static_cast<int>(usableHeight * 0.85));
    return SDL_Point{height * 9 / 16, height};
}

DesktopGLView* DesktopGLView::createWindow(const std::string& title, int width, int height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "pulo: no display to open a window on (%s)\n", SDL_GetError());
        return nullptr;
    }
    // One missing dimension replaces both, so 600 x 0 opens at the default size and not 600 wide.
    if (width <= 0 || height <= 0) {
        SDL_Rect usable{0, 0, 0, 0};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable.h = 0;
        const SDL_Point size = defaultWindowSize(usable.h);
        width = size.x;
        height = size.y;
    }
    // These must be set before the window is created, since SDL reads them while creating the
    // window and its context.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::fprintf(stderr, "pulo: cannot open a window (%s)\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        std::fprintf(stderr, "pulo: no OpenGL ES 2 context (%s)\n", SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // Applies to the current context, which SDL_GL_CreateContext has just made this one. Where the
    // driver refuses, FramePacer's sleep still paces the loop.
    SDL_GL_SetSwapInterval(1);

    auto* view = new DesktopGLView();
    if (!view->initWithTitle(title)) {
        // The view holds neither window nor context yet, so its destructor leaves both alone and
        // they are released here.
        delete view;
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        return nullptr;
    }
    // From here the view owns the window and, through _gl, the context.
    view->_window = window;
    view->_gl = new WindowGLContext(window, context);
    view->_gl->makeCurrent();
    engine::GLContext::setCurrent(view->_gl);
    int pw = 0, ph = 0;
    // The frame takes the drawable's size, which can exceed the width and height asked for;
    // toPixels in handleEvent relies on this.
    SDL_GL_GetDrawableSize(window, &pw, &ph);
    view->setFrameSize(static_cast<float>(pw), static_cast<float>(ph));
    view->autorelease();
    return view;
}

DesktopGLView::~DesktopGLView() {
    // Unregisters the context before it is deleted, so that no dangling pointer stays behind, and
    // only if it is this view's: another view's context stays current.
    if (engine::GLContext::getCurrent() == _gl) engine::GLContext::setCurrent(nullptr);
    delete _gl;
    if (_window) SDL_DestroyWindow(_window);
}

void DesktopGLView::swapBuffers() {
    if (_gl) _gl->swapBuffers();
}

// Presses and releases both go through this mapping, so a release carries the same code as its
// press. Keypad 8, 4, 6 and 2 get the keypad's own direction codes, distinct from the arrow keys'.
EventKeyboard::KeyCode DesktopGLView::mapKey(SDL_Keycode key) {
    using K = EventKeyboard::KeyCode;
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return K::KEY_BACK;
        case SDLK_BACKSPACE:
            return K::KEY_BACKSPACE;
        case SDLK_LEFT:
            return K::KEY_LEFT_ARROW;
        case SDLK_RIGHT:
            return K::KEY_RIGHT_ARROW;
        case SDLK_UP:
            return K::KEY_UP_ARROW;
        case SDLK_DOWN:
            return K::KEY_DOWN_ARROW;
        case SDLK_KP_ENTER:
            return K::KEY_KP_ENTER;
        case SDLK_KP_8:
            return K::KEY_KP_UP;
        case SDLK_KP_4:
            return K::KEY_KP_LEFT;
        case SDLK_KP_6:
            return K::KEY_KP_RIGHT;
        case SDLK_KP_2:
            return K::KEY_KP_DOWN;
        case SDLK_BACKSLASH:
            return K::KEY_BACKSLASH;
        case SDLK_RETURN:
            return K::KEY_ENTER;
        default:
            return K::KEY_NONE;
    }
}

// SDL gives a button the position of the last pointer motion it saw. A page is a window of its own
// that takes the motion over it, so after a jump from the page (or from where a page was) that
// position is stale; the pointer is asked where it is instead, when it is over this window.
void DesktopGLView::pointerInWindow(int* x, int* y) const {
    int gx = 0, gy = 0, wx = 0, wy = 0, ww = 0, wh = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(_window, &wx, &wy);
    SDL_GetWindowSize(_window, &ww, &wh);
    const int px = gx - wx, py = gy - wy;
    // Outside the window x and y keep what the caller put in, the event's own position, so a drag
    // released beyond the edge still ends where SDL reported it.
    if (px < 0 || py < 0 || px >= ww || py >= wh) return;
    *x = px;
    *y = py;
}

void DesktopGLView::handleEvent(const SDL_Event& e) {
    int id = 0;
    float x = 0.f, y = 0.f;
    // Mouse coordinates are in window points; the frame is in drawable pixels.
    auto toPixels = [this](int wx, int wy, float* px, float* py) {
        // Scales by frame size over window size: with a frame 810 wide and a window 405 wide,
        // point 100 becomes pixel 200. The 1s guard against dividing by zero.
        int ww = 1, wh = 1;
        SDL_GetWindowSize(_window, &ww, &wh);
        *px = wx * (getFrameSize().width / static_cast<float>(ww > 0 ? ww : 1));
        *py = wy * (getFrameSize().height / static_cast<float>(wh > 0 ? wh : 1));
    };
    switch (e.type) {
        case SDL_QUIT:
            // Only recorded here; the main loop checks it between frames, so the current frame
            // still completes.
            _closeRequested = true;
            break;
        case SDL_MOUSEBUTTONDOWN: {
            // The left button is the one finger, so a second press while it is held starts no new
            // touch.
            if (e.button.button != SDL_BUTTON_LEFT || _mouseDown) break;
            _mouseDown = true;
            int wx = e.button.x, wy = e.button.y;
            pointerInWindow(&wx, &wy);
            toPixels(wx, wy, &x, &y);
            handleTouchesBegin(1, &id, &x, &y);
            break;
        }
        case SDL_MOUSEMOTION:
            // Hovering is not a touch: moves count only between a press and its release.
            if (!_mouseDown) break;
            toPixels(e.motion.x, e.motion.y, &x, &y);
            handleTouchesMove(1, &id, &x, &y);
            break;
        case SDL_MOUSEBUTTONUP: {
            // A release without a touch in progress is dropped, as when losing the focus has
            // already cancelled it.
            if (e.button.button != SDL_BUTTON_LEFT || !_mouseDown) break;
            _mouseDown = false;
            int wx = e.button.x, wy = e.button.y;
            pointerInWindow(&wx, &wy);
            toPixels(wx, wy, &x, &y);
            handleTouchesEnd(1, &id, &x, &y);
            break;
        }
        case SDL_KEYDOWN: {
            if (e.key.repeat) break;  // one press per keystroke
            auto code = mapKey(e.key.keysym.sym);
            if (code != EventKeyboard::KeyCode::KEY_NONE) handleKeyPress(code);
            break;
        }
        case SDL_KEYUP: {
            auto code = mapKey(e.key.keysym.sym);
            if (code != EventKeyboard::KeyCode::KEY_NONE) handleKeyRelease(code);
            break;
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    releaseHeldKeys();
                    if (_mouseDown) {
                        // Cleared so that the button's later release does not also end the
                        // cancelled touch.
                        _mouseDown = false;
                        handleTouchesCancel(1, &id, &x, &y);
                    }
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    // The flag pairs the two calls: repeated minimise events send the app to the
                    // background once, and the window's first showing, with nothing minimised
                    // before, brings no foreground call.
                    if (!_minimized) {
                        _minimized = true;
                        if (auto* app = engine::Application::getInstance())
                            app->applicationDidEnterBackground();
                    }
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    // The window shows what was last drawn only if it is drawn again.
                    engine::Director::getInstance()->requestDrawnFrame();
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    engine::Director::getInstance()->requestDrawnFrame();
                    if (_minimized) {
                        _minimized = false;
                        if (auto* app = engine::Application::getInstance())
                            app->applicationWillEnterForeground();
                    }
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

void DesktopGLView::pollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(e);
    // Runs after SDL's queue is empty, so the base class's step follows all of this frame's input.
    engine::GLView::pollEvents();
}

}  // namespace desktop
