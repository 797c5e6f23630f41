/*
 * Gives a view an offscreen GL context of its frame's size and keeps that context current.
 * Creation, resizing and re-creation all go through makeContext, while swapping and reading pixels
 * pass straight to the context.
 */
#include "engine/GLViewOffscreen.h"

#include <cmath>

namespace engine {

OffscreenGLView* OffscreenGLView::create(const std::string& title, int width, int height) {
    auto* v = new (std::nothrow) OffscreenGLView();
    if (!v || !v->init(title) || !v->makeContext(width, height)) {
        delete v;
        return nullptr;
    }
    v->GLView::setFrameSize(static_cast<float>(width), static_cast<float>(height));
    v->autorelease();
    return v;
}

OffscreenGLView::~OffscreenGLView() {
    // Clear the current pointer before the member deletes the context, or it would dangle. A
    // context of another view is left current.
    if (_context && GLContext::getCurrent() == _context.get()) GLContext::setCurrent(nullptr);
}

bool OffscreenGLView::makeContext(int width, int height) {
    if (_context && GLContext::getCurrent() == _context.get()) GLContext::setCurrent(nullptr);
    // The new context is created before reset deletes the old one; if creation fails, the view has
    // none.
    _context.reset(OffscreenGLContext::create(width, height));
    if (!_context) return false;
    GLContext::setCurrent(_context.get());
    return true;
}

void OffscreenGLView::setFrameSize(float width, float height) {
    int w = static_cast<int>(std::lround(width)), h = static_cast<int>(std::lround(height));
    if (!_context || w != _context->getWidth() || h != _context->getHeight()) makeContext(w, h);
    GLView::setFrameSize(width, height);
}

bool OffscreenGLView::recreateContext() {
    int w = _context ? _context->getWidth() : static_cast<int>(_frameSize.width);
    int h = _context ? _context->getHeight() : static_cast<int>(_frameSize.height);
    if (!makeContext(w, h)) return false;
    // The rebuild needs the new context to be current already, so it comes last.
    GLContext::handleContextRecreated();
    return true;
}

void OffscreenGLView::swapBuffers() {
    if (_context) _context->swapBuffers();
}

bool OffscreenGLView::readPixels(std::vector<unsigned char>& rgba) const {
    return _context && _context->readPixels(rgba);
}

}  // namespace engine
