/*
 * Gives tests a GL context without a window and turns what was drawn into bytes or a picture file.
 * OffscreenGL makes its context the engine's current one, and readFrame finds it through that
 * shared setting, so one must be current before a read can succeed. renderRunningScene draws
 * before it reads, while saveFrame takes the frame as it stands.
 */
#include "tests/support/Screenshot.h"

#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/base/Image.h"

namespace testing_support {

OffscreenGL::OffscreenGL(int width, int height) : _width(width), _height(height) {
    _context.reset(engine::OffscreenGLContext::create(width, height));
    if (_context) engine::GLContext::setCurrent(_context.get());
}

OffscreenGL::~OffscreenGL() {
    // Runs before the member is destroyed, so the engine is not left pointing at a dead context.
    // Another context made current since then stays.
    if (_context && engine::GLContext::getCurrent() == _context.get()) engine::GLContext::setCurrent(nullptr);
}

bool OffscreenGL::recreate() {
    if (engine::GLContext::getCurrent() == _context.get()) engine::GLContext::setCurrent(nullptr);
    // Destroys the old context before the new one is created; a single reset(create(...)) would
    // have both alive at once.
    _context.reset();
    _context.reset(engine::OffscreenGLContext::create(_width, _height));
    if (!_context) return false;
    engine::GLContext::setCurrent(_context.get());
    engine::GLContext::handleContextRecreated();
    return true;
}

bool readFrame(std::vector<unsigned char>& rgba, int& width, int& height) {
    auto* c = engine::GLContext::getCurrent();
    // The cast also yields null when no context is current, so one test covers both cases.
    auto* off = dynamic_cast<engine::OffscreenGLContext*>(c);
    if (!off || !off->readPixels(rgba)) return false;
    width = off->getWidth();
    height = off->getHeight();
    return true;
}

namespace {
bool savePixels(const std::vector<unsigned char>& rgba, int w, int h, const std::string& path) {
    engine::Image img;
    return img.initWithRawData(rgba.data(), rgba.size(), w, h, 8) && img.saveToFile(path);
}
}  // namespace

bool saveFrame(const std::string& path) {
    std::vector<unsigned char> rgba;
    int w = 0, h = 0;
    return readFrame(rgba, w, h) && savePixels(rgba, w, h, path);
}

bool renderRunningScene(std::vector<unsigned char>& rgba, int& width, int& height) {
    engine::Director* d = engine::Director::getInstance();
    engine::Scene* scene = d->getRunningScene();
    if (!scene || !engine::GLContext::hasContext()) return false;
    engine::Renderer* r = d->getRenderer();
    r->clearScreen();
    scene->visit(r, engine::Mat4::kIdentity, 0);
    r->render();
    return readFrame(rgba, width, height);
}

bool saveScreenshot(const std::string& path) {
    std::vector<unsigned char> rgba;
    int w = 0, h = 0;
    return renderRunningScene(rgba, w, h) && savePixels(rgba, w, h, path);
}

}  // namespace testing_support
