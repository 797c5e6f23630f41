/*
 * Maps between window pixels and design units, and turns raw input into dispatcher events. The
 * frame size and the requested design size together give one scale, which the touch handlers use
 * to convert positions before they dispatch. Keys pass through a set of held keys that filters
 * repeats. Work from other threads waits in a locked queue until pollEvents runs it.
 */
#include "engine/GLView.h"

#include <cmath>

#include "engine/Director.h"
#include "engine/EventDispatcher.h"

namespace engine {

GLView* GLView::create(const std::string& title) {
    return createWith<GLView>(title);
}

GLView::GLView() = default;
GLView::~GLView() = default;

bool GLView::initWithTitle(const std::string& title) {
    _title = title;
    return true;
}

bool GLView::init(const std::string& title) {
    return initWithTitle(title);
}

void GLView::setFrameSize(float width, float height) {
    _frameSize = Size(width, height);
    // Until a design size is set, design units are pixels.
    if (!_designSet) {
        _designSize = _frameSize;
        _scale = 1.f;
    } else {
        // Works from the requested size, not from the computed _designSize, so repeated resizes
        // start from the same input and the rounded-up width doesn't build up.
        setDesignResolutionSize(_designRequest.width, _designRequest.height, ResolutionPolicy::FIXED_HEIGHT);
    }
}

// Only the height drives the scale; the width asked for is checked and remembered but the result
// follows the frame. For a 1080x2340 frame and a height of 1280 the scale is 1.828125, 1080 /
// scale is about 590.77, and the design width becomes 591. A zero or negative input leaves the
// earlier scale and size in place.
void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    (void)policy;  // only the fixed-height policy exists
    if (width <= 0.f || height <= 0.f || _frameSize.height <= 0.f) return;
    double scale = static_cast<double>(_frameSize.height) / height;
    // A hair below the next integer counts as that integer (float noise, not a real pixel).
    double w = std::ceil(static_cast<double>(_frameSize.width) / scale - 1e-3);
    _designRequest = Size(width, height);
    _scale = static_cast<float>(scale);
    _designSize = Size(static_cast<float>(w), height);
    _designSet = true;
}

// Flips y before scaling. With a 1920 pixel high frame and scale 1.5, pixel (300, 420) gives (200,
// 1000); designToFrame undoes it.
Vec2 GLView::frameToDesign(float x, float y) const {
    return Vec2(x / _scale, (_frameSize.height - y) / _scale);
}

Vec2 GLView::designToFrame(const Vec2& design) const {
    return Vec2(design.x * _scale, _frameSize.height - design.y * _scale);
}

void GLView::handleTouchesBegin(int num, const int ids[], const float xs[], const float ys[]) {
    EventDispatcher* d = Director::getInstance()->getEventDispatcher();
    for (int i = 0; i < num; ++i) d->dispatchTouchBegan(ids[i], frameToDesign(xs[i], ys[i]));
}

void GLView::handleTouchesMove(int num, const int ids[], const float xs[], const float ys[]) {
    EventDispatcher* d = Director::getInstance()->getEventDispatcher();
    for (int i = 0; i < num; ++i) d->dispatchTouchMoved(ids[i], frameToDesign(xs[i], ys[i]));
}

void GLView::handleTouchesEnd(int num, const int ids[], const float xs[], const float ys[]) {
    EventDispatcher* d = Director::getInstance()->getEventDispatcher();
    for (int i = 0; i < num; ++i) d->dispatchTouchEnded(ids[i], frameToDesign(xs[i], ys[i]));
}

void GLView::handleTouchesCancel(int num, const int ids[], const float xs[], const float ys[]) {
    (void)xs;
    (void)ys;
    EventDispatcher* d = Director::getInstance()->getEventDispatcher();
    for (int i = 0; i < num; ++i) d->dispatchTouchCancelled(ids[i]);
}

void GLView::handleKeyPress(EventKeyboard::KeyCode code) {
    // The insert fails for a key already in the set, so one lookup both tests and records the
    // press.
    if (!_heldKeys.insert(code).second) return;  // auto-repeat while held
    EventKeyboard event(code, true);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

void GLView::handleKeyRelease(EventKeyboard::KeyCode code) {
    if (_heldKeys.erase(code) == 0) return;
    EventKeyboard event(code, false);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

void GLView::releaseHeldKeys() {
    std::set<EventKeyboard::KeyCode> held;
    // Emptied before dispatching, so isKeyHeld is already false inside the handlers, and a handler
    // that presses a key changes _heldKeys and not the set being walked.
    held.swap(_heldKeys);
    for (EventKeyboard::KeyCode code : held) {
        EventKeyboard event(code, false);
        Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
    }
}

void GLView::queueEvent(std::function<void()> event) {
    std::lock_guard<std::mutex> lock(_queueMutex);
    _queue.push_back(std::move(event));
}

void GLView::pollEvents() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        // Taken out under the lock but run after it is dropped: an event may call queueEvent
        // without deadlocking, and what it adds waits for the next poll.
        batch.swap(_queue);
    }
    for (auto& e : batch) {
        // Calling an empty std::function would throw, so those entries are skipped.
        if (e) e();
    }
}

}  // namespace engine
