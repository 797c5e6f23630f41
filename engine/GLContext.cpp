/*
 * Tracks which context the engine draws with, numbers each change of it as a generation, and
 * provides an offscreen context built on EGL. setCurrent() and handleContextRecreated() move the
 * generation on, and GL objects compare the number they were made under with it to tell whether
 * they still exist. The offscreen context uses one shared EGL display, opened on first need, draws
 * into its own framebuffer object and hands frames back through readPixels(). create() does not
 * select the new context for the engine: the caller must pass it to setCurrent() before
 * hasContext() can report true.
 */
#include "engine/GLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <cstring>
#include <utility>

#include "engine/base/Log.h"

namespace engine {

namespace {

// Not owned. ~GLContext() clears it when the selected context is destroyed, so it does not dangle.
GLContext* s_current = nullptr;
// Not reset when the context goes away, so a later context cannot be given an earlier one's
// number: the first gets 1, setCurrent(nullptr) gives generation 0, and the next gets 2.
uint32_t s_nextId = 0;
uint32_t s_generation = 0;

struct RecreatedListener {
    int id;
    std::function<void()> run;
};
// The function-local static is built on first use, so a listener can be registered even while
// other globals are still being initialised.
std::vector<RecreatedListener>& recreatedListeners() {
    static std::vector<RecreatedListener> listeners;
    return listeners;
}
int s_nextListenerId = 0;

// The display stays open for the whole process: eglTerminate at exit makes Mesa's internals show
// up as leaks, and a second initialisation is costly.
struct EglDisplay {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    bool tried = false;
    bool ok = false;
};

EglDisplay& eglDisplay() {
    static EglDisplay d;
    if (d.tried) return d;
    // Set before the first check so that a failure is remembered too: later calls return the same
    // d with ok still false instead of probing EGL again.
    d.tried = true;
    const char* clientExts = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    // The platform and the entry point fetched below are extensions. A null string means EGL has
    // no client extensions to report, and counts as unsupported.
    if (!clientExts || !std::strstr(clientExts, "EGL_MESA_platform_surfaceless")) {
        log("GL: no surfaceless EGL platform");
        return d;
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return d;
    d.display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (d.display == EGL_NO_DISPLAY || !eglInitialize(d.display, &major, &minor)) {
        log("GL: cannot initialise the EGL display");
        d.display = EGL_NO_DISPLAY;
        return d;
    }
    const char* exts = eglQueryString(d.display, EGL_EXTENSIONS);
    // Without this extension a context cannot be made current with EGL_NO_SURFACE, which is how
    // init() and makeCurrent() bind it.
    if (!exts || !std::strstr(exts, "EGL_KHR_surfaceless_context")) {
        log("GL: EGL has no surfaceless contexts");
        return d;
    }
    const EGLint attribs[] = {EGL_RENDERABLE_TYPE,
                              EGL_OPENGL_ES2_BIT,
                              EGL_RED_SIZE,
                              8,
                              EGL_GREEN_SIZE,
                              8,
                              EGL_BLUE_SIZE,
                              8,
                              EGL_ALPHA_SIZE,
                              8,
                              EGL_NONE};
    EGLint count = 0;
    if (!eglChooseConfig(d.display, attribs, &d.config, 1, &count) || count < 1) {
        // Surfaceless contexts need no particular config.
        d.config = nullptr;
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return d;
    d.ok = true;
    return d;
}

}  // namespace

GLContext::~GLContext() {
    // For an OffscreenGLContext this test is already false, because the derived destructor has
    // deselected the object before this one runs.
    if (s_current == this) setCurrent(nullptr);
}

GLContext* GLContext::getCurrent() {
    return s_current;
}

void GLContext::setCurrent(GLContext* context) {
    // Selecting the same context again keeps the generation, so the GL objects made in it stay
    // valid; makeCurrent() is not called either.
    if (context == s_current) return;
    s_current = context;
    if (context) {
        // Each context has objects of its own: anything made before it is dead now.
        s_generation = ++s_nextId;
        context->makeCurrent();
    } else {
        s_generation = 0;
    }
}

bool GLContext::hasContext() {
    return s_current && s_current->isReady();
}

uint32_t GLContext::getGeneration() {
    return s_generation;
}

bool readFramebufferPixels(int x, int y, int width, int height, std::vector<unsigned char>& rgba) {
    if (!GLContext::hasContext() || width <= 0 || height <= 0) return false;
    // The cast comes first so that the product is computed in size_t, not int. Reading into a
    // separate buffer also leaves rgba untouched when the read fails.
    std::vector<unsigned char> raw(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    if (glGetError() != GL_NO_ERROR) return false;
    rgba.resize(raw.size());
    std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int r = 0; r < height; ++r) {
        // GL delivers the bottom row first. With height 3, output row 0 comes from raw row 2, row
        // 1 from row 1, and row 2 from row 0.
        std::memcpy(rgba.data() + r * row, raw.data() + (height - 1 - r) * row, row);
    }
    return true;
}

bool OffscreenGLContext::isAvailable() {
    return eglDisplay().ok;
}

OffscreenGLContext* OffscreenGLContext::create(int width, int height) {
    auto* c = new OffscreenGLContext();
    if (!c->init(width, height)) {
        // init() may stop halfway; the destructor frees whatever it had made, since the names it
        // did not reach are still 0.
        delete c;
        return nullptr;
    }
    return c;
}

bool OffscreenGLContext::init(int width, int height) {
    EglDisplay& d = eglDisplay();
    if (!d.ok || width <= 0 || height <= 0) return false;
    const EGLint ctxAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext ctx = eglCreateContext(d.display, d.config, EGL_NO_CONTEXT, ctxAttribs);
    if (ctx == EGL_NO_CONTEXT) {
        log("GL: cannot create an EGL context (0x%x)", eglGetError());
        return false;
    }
    // Stored before the context is made current, so that the destructor also destroys it when the
    // next step fails.
    _context = ctx;
    if (!eglMakeCurrent(d.display, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx)) {
        log("GL: cannot make the EGL context current (0x%x)", eglGetError());
        return false;
    }
    _width = width;
    _height = height;
    glGenTextures(1, &_colorTexture);
    glBindTexture(GL_TEXTURE_2D, _colorTexture);
    // The default minification filter expects mipmaps, which this texture does not have; it would
    // be incomplete when sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // The null pointer allocates storage with undefined contents, which is why the colour buffer
    // is cleared at the end.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &_stencil);
    glBindRenderbuffer(GL_RENDERBUFFER, _stencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _colorTexture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _stencil);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        log("GL: offscreen framebuffer incomplete");
        return false;
    }
    // A context first made current without a surface starts with an empty viewport, so it has to
    // be set to the size of the framebuffer object.
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // Set last: isReady(), and through it hasContext(), stays false for a context whose
    // framebuffer was not completed.
    _ready = true;
    return true;
}

OffscreenGLContext::~OffscreenGLContext() {
    EglDisplay& d = eglDisplay();
    // Drops the generation to 0 before the GL names go, so a GLProgram destroyed later no longer
    // takes its objects for live ones.
    if (GLContext::getCurrent() == this) GLContext::setCurrent(nullptr);
    if (_context) {
        // The delete calls act on whichever context is current, so this one has to be bound first.
        // If that fails they are skipped, and the objects go with the context.
        if (eglMakeCurrent(d.display, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(_context))) {
            if (_fbo) glDeleteFramebuffers(1, &_fbo);
            if (_colorTexture) glDeleteTextures(1, &_colorTexture);
            if (_stencil) glDeleteRenderbuffers(1, &_stencil);
        }
        // EGL puts off destroying a context while it is current on a thread, so it is unbound
        // first.
        eglMakeCurrent(d.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(d.display, static_cast<EGLContext>(_context));
    }
}

bool OffscreenGLContext::makeCurrent() {
    if (!_context) return false;
    EglDisplay& d = eglDisplay();
    if (!eglMakeCurrent(d.display, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(_context))) {
        return false;
    }
    // A surfaceless context has no usable default framebuffer, so drawing must go to the FBO even
    // if something else was left bound.
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    return true;
}

void OffscreenGLContext::swapBuffers() {
    // Nothing to present; finishing keeps read-backs after a frame cheap and ordered.
    if (_ready) glFlush();
}

// Must be called while this object is the engine's current context: the GL calls go to whichever
// context is bound, and readFramebufferPixels() checks the selected one. The caller's framebuffer
// binding is saved and put back, also when the read fails.
bool OffscreenGLContext::readPixels(std::vector<unsigned char>& rgba) const {
    if (!_ready) return false;
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    bool ok = readFramebufferPixels(0, 0, _width, _height, rgba);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    return ok;
}

// The generation moves on before the listeners run, so a listener that rebuilds its objects
// already sees the old ones as dead. With no current context it stays as it is, but the listeners
// still run.
void GLContext::handleContextRecreated() {
    log("GL: context re-created, reloading programs and textures");
    // A context made current after the lost one already started a new generation; one made before
    // this call (or the same one, re-created in place) gets one here.
    if (s_current) s_generation = ++s_nextId;
    // A copy: a listener may add or remove listeners.
    std::vector<RecreatedListener> listeners = recreatedListeners();
    // Because this walks the copy, a listener removed by an earlier one still runs in this pass,
    // and one added here first runs at the next re-creation.
    for (auto& l : listeners) l.run();
}

int GLContext::addRecreatedListener(std::function<void()> listener) {
    // Ids start at 1 and are not reused after a removal, so 0 is free to mean "not registered".
    int id = ++s_nextListenerId;
    recreatedListeners().push_back({id, std::move(listener)});
    return id;
}

void GLContext::removeRecreatedListener(int id) {
    auto& listeners = recreatedListeners();
    for (auto it = listeners.begin(); it != listeners.end(); ++it) {
        if (it->id == id) {
            // erase() invalidates the iterator, so the loop must end here. The remaining listeners
            // keep their order, and an id that is not found is ignored.
            listeners.erase(it);
            return;
        }
    }
}

}  // namespace engine
