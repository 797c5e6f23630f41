#pragma once

// The pages' X11 child windows of a game window. Include last: Xlib's macros (None, Bool, ...)
// would clash with the headers after it.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace testing_support {

inline Display* x11DisplayOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(window, &info) ? info.info.x11.display : nullptr;
}

inline Window x11WindowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(window, &info) ? info.info.x11.window : 0;
}

// The first mapped child window (a shown page), if any.
inline bool mappedChildWindow(SDL_Window* window, XWindowAttributes* out) {
    Display* display = x11DisplayOf(window);
    Window root = 0, up = 0, *children = nullptr;
    unsigned int n = 0;
    bool found = false;
    if (display && XQueryTree(display, x11WindowOf(window), &root, &up, &children, &n)) {
        for (unsigned int i = 0; i < n && !found; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable) {
                *out = a;
                found = true;
            }
        }
        if (children) XFree(children);
    }
    return found;
}

}  // namespace testing_support
