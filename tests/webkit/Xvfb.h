#pragma once

// An X display of the test process's own for the WebKit suites, and a game window on it.
#include <GLES2/gl2.h>
#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "desktop/webkit/WebKitWebView.h"

extern char** environ;

namespace testing_support {

// Xvfb on the first free display; DISPLAY points at it while the object lives. One per process:
// GTK keeps its connection to the first display it opened.
class Xvfb {
public:
    Xvfb() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args = {"Xvfb", "-displayfd",  fd,          "-screen",
                                         "0",    "800x1000x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&_pid, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) _pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        std::string line;
        pollfd p{fds[0], POLLIN, 0};
        while (_pid > 0 && line.find('\n') == std::string::npos && ::poll(&p, 1, 20000) > 0) {
            char buf[32];
            ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            line.append(buf, static_cast<size_t>(n));
        }
        ::close(fds[0]);
        if (line.find('\n') == std::string::npos) return;
        _display = ":" + line.substr(0, line.find('\n'));
        setenv("DISPLAY", _display.c_str(), 1);
    }
    ~Xvfb() {
        if (_pid <= 0) return;
        ::kill(_pid, SIGTERM);
        int status = 0;
        ::waitpid(_pid, &status, 0);
    }
    bool isRunning() const { return !_display.empty(); }

private:
    pid_t _pid = -1;
    std::string _display;
};

inline Xvfb& display() {
    static Xvfb x;
    return x;
}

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
