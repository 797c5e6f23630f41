#pragma once

// The engine's base and the game's logic are built without the layers above them.
#ifdef PULO_ENGINE_FREE
#error "engine-free code includes GL"
#endif

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

// The GL ES 2 context the renderer draws with. Without a current context the engine runs headless:
// nothing is drawn, but textures, programs and render textures keep their sizes and settings and
// create their GL objects once a context exists.
class GLContext {
public:
    virtual ~GLContext();

    virtual bool makeCurrent() = 0;
    virtual void swapBuffers() = 0;
    virtual bool isReady() const = 0;
    // The framebuffer the frame is drawn into: 0 for a window, an FBO offscreen.
    virtual unsigned int getFramebuffer() const { return 0; }
    virtual int getWidth() const = 0;
    virtual int getHeight() const = 0;

    // The context GL work goes to; null when there is none (headless).
    static GLContext* getCurrent();
    // Makes `context` (may be null) the one the engine draws with. The caller keeps ownership.
    static void setCurrent(GLContext* context);
    // True when a context is current and ready: GL calls may be made.
    static bool hasContext();

    // Bumped every time a context becomes current after another one was lost. GL objects remember
    // the generation they were made in; an object of an older generation is dead and rebuilt.
    static uint32_t getGeneration();

    // The context was re-created (the old objects are gone): every GL object of an older generation
    // is marked dead (it rebuilds or uploads again on its next use), then the layers above that hold
    // GL objects of their own are told, in the order they registered.
    static void handleContextRecreated();
    // Registers what to run after a re-creation; the id removes it again.
    static int addRecreatedListener(std::function<void()> listener);
    static void removeRecreatedListener(int id);

protected:
    GLContext() = default;
};

// An offscreen context with no window and no X server: EGL on Mesa's surfaceless platform,
// drawing into a framebuffer object of the given size.
class OffscreenGLContext : public GLContext {
public:
    // Null when no EGL device is available at all.
    static OffscreenGLContext* create(int width, int height);
    // True when an offscreen context can be made on this machine (tests skip when not).
    static bool isAvailable();

    ~OffscreenGLContext() override;

    bool makeCurrent() override;
    void swapBuffers() override;
    bool isReady() const override { return _ready; }
    unsigned int getFramebuffer() const override { return _fbo; }
    int getWidth() const override { return _width; }
    int getHeight() const override { return _height; }

    // The frame as RGBA8, rows from the top (GL reads bottom-up; this flips it).
    bool readPixels(std::vector<unsigned char>& rgba) const;

private:
    OffscreenGLContext() = default;
    bool init(int width, int height);

    void* _context = nullptr;  // EGLContext
    unsigned int _fbo = 0;
    unsigned int _colorTexture = 0;
    unsigned int _stencil = 0;
    int _width = 0;
    int _height = 0;
    bool _ready = false;
};

// Reads the framebuffer currently bound: (x, y, w, h) in GL window coordinates, returned with rows
// from the top.
bool readFramebufferPixels(int x, int y, int width, int height, std::vector<unsigned char>& rgba);

}  // namespace engine
