#pragma once

#include <memory>
#include <string>

#include "engine/GLContext.h"
#include "engine/GLView.h"

namespace engine {

// A GL view with no window: an offscreen context (EGL surfaceless) of the frame size, made
// current while the view lives. For tests and for saving screenshots without a display.
class OffscreenGLView : public GLView {
public:
    // Null when no offscreen context can be made.
    static OffscreenGLView* create(const std::string& title, int width, int height);
    ~OffscreenGLView() override;

    // A new size makes a new context (objects of the old one are rebuilt lazily).
    void setFrameSize(float width, float height) override;
    bool isOpenGLReady() const override { return _context && _context->isReady(); }
    void swapBuffers() override;

    OffscreenGLContext* getContext() const { return _context.get(); }
    // Replaces the context by a fresh one of the same size, as when the app comes back with its
    // context lost, and runs the engine's re-creation path (programs, textures, then
    // "event_come_to_foreground").
    bool recreateContext();
    // The last frame as RGBA rows from the top.
    bool readPixels(std::vector<unsigned char>& rgba) const;

private:
    OffscreenGLView() = default;
    bool makeContext(int width, int height);
    std::unique_ptr<OffscreenGLContext> _context;
};

}  // namespace engine
