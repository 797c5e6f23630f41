#pragma once

// A game window for the WebKit suites, on the display of tests/webkit/XvfbDisplay.h.
#include <GLES2/gl2.h>
#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "desktop/webkit/WebKitWebView.h"

namespace testing_support {

// A GL ES window like the game's with the WebKit views installed on it, cleared to one colour in
// every frame as the game draws under its pages.
class GameWindow {
public:
    // "" when the window, its context and the views are up; else what failed.
    std::string open(const char* title, int width, int height) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return SDL_GetError();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        window = SDL_CreateWindow(title, 0, 0, width, height, SDL_WINDOW_SHOWN | SDL_WINDOW_OPENGL);
        if (!window) return SDL_GetError();
        gl = SDL_GL_CreateContext(window);
        if (!gl) return SDL_GetError();
        if (!desktop::WebKitWebViews::install(window)) return "no WebKit views";
        return "";
    }
    void close() {
        desktop::WebKitWebViews::pump();
        desktop::WebKitWebViews::uninstall();
        if (gl) SDL_GL_DeleteContext(gl);
        if (window) SDL_DestroyWindow(window);
        gl = nullptr;
        window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // Frames of GTK, of the game (`step`) and of the window until `done` or `ms`.
    bool waitFor(const std::function<bool()>& done, const std::function<void()>& step, int ms) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            desktop::WebKitWebViews::pump();
            SDL_PumpEvents();
            step();
            SDL_GL_MakeCurrent(window, gl);
            glClearColor(red, green, blue, 1.f);
            glClear(GL_COLOR_BUFFER_BIT);
            SDL_GL_SwapWindow(window);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    float red = 0.8f, green = 0.1f, blue = 0.1f;
};

}  // namespace testing_support
