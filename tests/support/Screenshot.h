#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/GLContext.h"

namespace testing_support {

// An offscreen GL ES 2 context made current for the life of the object (EGL surfaceless, no X
// server). ok() is false only when this machine has no EGL device at all.
class OffscreenGL {
public:
    OffscreenGL(int width, int height);
    ~OffscreenGL();
    bool ok() const { return _context != nullptr; }
    engine::OffscreenGLContext* context() const { return _context.get(); }
    // Drops the context and makes a fresh one of the same size, as after an app comes back with
    // its context lost; the engine's re-creation path runs.
    bool recreate();

private:
    std::unique_ptr<engine::OffscreenGLContext> _context;
    int _width;
    int _height;
};

// Tests that need GL use this first: it skips only when no EGL device exists at all.
#define PULO_REQUIRE_GL(gl)                                              \
    do {                                                                 \
        if (!(gl).ok()) GTEST_SKIP() << "no EGL device on this machine"; \
    } while (0)

// Draws the director's running scene once into the current context (no scheduler pass) and
// returns the frame. False without a context or a running scene.
bool renderRunningScene(std::vector<unsigned char>& rgba, int& width, int& height);
// The same, saved as a PNG.
bool saveScreenshot(const std::string& path);

// The current context's frame as RGBA rows from the top.
bool readFrame(std::vector<unsigned char>& rgba, int& width, int& height);
// Saves the current context's frame as a PNG.
bool saveFrame(const std::string& path);

}  // namespace testing_support
