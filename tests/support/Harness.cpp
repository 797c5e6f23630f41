/*
 * Runs the real director frame by frame for a test, with input fed through the view and nodes
 * found by walking the scene. The constructor hands the view to the director, and the step methods
 * pick drawn or scheduler-only frames by setting the render mode before each mainLoop. Queued
 * input takes effect only once a frame is stepped, so input calls and steps must alternate.
 */
#include "tests/support/Harness.h"

#include "engine/EventDispatcher.h"
#include "engine/RenderMode.h"
#include "engine/Transition.h"

namespace engine {
namespace test {

Harness::Harness(const Size& frameSize, const Size& designSize) {
    _view = GLView::create("Pulo");
    _view->retain();
    _view->setFrameSize(frameSize.width, frameSize.height);
    if (designSize.width > 0.f && designSize.height > 0.f) {
        _view->setDesignResolutionSize(designSize.width, designSize.height,
                                       GLView::ResolutionPolicy::FIXED_HEIGHT);
    }
    Director::getInstance()->setOpenGLView(_view);
    set_draw_call_render_mode(0);
}

Harness::~Harness() {
    // The installed lookup captures this, so it must go before the harness does.
    if (_renderModeInstalled) setRenderModeLookup(nullptr);
    // The director goes first, while the view it was given is still held by the constructor's
    // retain.
    Director::destroyInstance();
    _view->release();
    AutoreleasePool::getInstance()->clear();
}

void Harness::step(int frames, float dt) {
    for (int i = 0; i < frames; ++i) {
        set_draw_call_render_mode(0);
        director()->mainLoop(dt);
    }
}

void Harness::stepMainLoopOnly(int frames, float dt) {
    for (int i = 0; i < frames; ++i) {
        set_draw_call_render_mode(1);
        director()->mainLoop(dt);
    }
    // Puts the drawn mode back, so frames run by other means afterwards are not left
    // scheduler-only.
    set_draw_call_render_mode(0);
}

void Harness::stepFollowingRenderMode(int frames, float dt) {
    for (int i = 0; i < frames; ++i) {
        // Read afresh for each frame: a mode change made during one frame decides the kind of the
        // next.
        set_draw_call_render_mode(getLastRenderMode() ? 1 : 0);
        director()->mainLoop(dt);
    }
}

void Harness::installRenderModeMethod() {
    _renderModeInstalled = true;
    setRenderModeLookup([this]() -> std::function<void(int64_t)> {
        return [this](int64_t value) { _renderModeCalls.push_back(value); };
    });
}

// Steps before it looks, so even a settled scene costs one frame, and maxFrames of 0 gives false.
bool Harness::stepUntilTransitionDone(int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        step();
        if (!director()->isInTransition() && director()->getRunningScene() &&
            !dynamic_cast<TransitionScene*>(director()->getRunningScene())) {
            return true;
        }
    }
    return false;
}

bool Harness::runScene(Scene* scene, int maxFrames) {
    if (!scene) return false;
    auto* t = dynamic_cast<TransitionScene*>(scene);
    // A transition is only the way in; the scene to wait for is the one it brings in. Looked up
    // before the director gets the transition.
    Scene* target = t ? t->getInScene() : scene;
    if (director()->getRunningScene()) {
        director()->replaceScene(scene);
    } else {
        director()->runWithScene(scene);
    }
    for (int i = 0; i < maxFrames; ++i) {
        step();
        if (director()->getRunningScene() == target && !director()->isInTransition()) return true;
    }
    return false;
}

// Converts the point at call time. The lambda holds its own copies of id and p, since the entry
// takes addresses and a queued call runs after this method has returned.
void Harness::touch(void (GLView::*entry)(int, const int[], const float[], const float[]), int id,
                    const Vec2& at, bool now) {
    Vec2 p = _view->designToFrame(at);
    GLView* v = _view;
    auto fire = [v, entry, id, p] { (v->*entry)(1, &id, &p.x, &p.y); };
    if (now)
        fire();
    else
        _view->queueEvent(fire);
}

void Harness::touchDown(int id, const Vec2& at, bool now) {
    touch(&GLView::handleTouchesBegin, id, at, now);
}

void Harness::touchMove(int id, const Vec2& at, bool now) {
    touch(&GLView::handleTouchesMove, id, at, now);
}

void Harness::touchUp(int id, const Vec2& at, bool now) {
    touch(&GLView::handleTouchesEnd, id, at, now);
}

// Never queued, unlike the other touches; the position is passed as zero.
void Harness::touchCancel(int id) {
    float zero = 0.f;
    _view->handleTouchesCancel(1, &id, &zero, &zero);
}

void Harness::tap(const Vec2& at, int id) {
    touchDown(id, at);
    // Keeps down and up in separate frames, so code that runs per frame sees the touch held.
    step();
    touchUp(id, at);
    step();
}

void Harness::keyPress(EventKeyboard::KeyCode code, bool now) {
    GLView* v = _view;
    auto fire = [v, code] { v->handleKeyPress(code); };
    if (now)
        fire();
    else
        _view->queueEvent(fire);
}

void Harness::keyRelease(EventKeyboard::KeyCode code, bool now) {
    GLView* v = _view;
    auto fire = [v, code] { v->handleKeyRelease(code); };
    if (now)
        fire();
    else
        _view->queueEvent(fire);
}

void Harness::keyTap(EventKeyboard::KeyCode code) {
    keyPress(code);
    step();
    keyRelease(code);
    step();
}

void Harness::comeToForeground() {
    director()->getEventDispatcher()->dispatchCustomEvent(Director::kEventComeToForeground);
}

// The order is collected before fn sees a node, so the visit follows the tree as it stood at the
// start. No root and no running scene means no visits.
void Harness::walk(Node* root, const std::function<bool(Node*)>& fn) const {
    if (!root) root = director()->getRunningScene();
    if (!root) return;
    // Drawing order reaches both scenes of a transition too.
    std::vector<Node*> order;
    root->collectInDrawOrder(order);
    for (Node* n : order) {
        if (fn(n)) return;
    }
}

Node* Harness::findByName(const std::string& name, Node* root) const {
    Node* found = nullptr;
    // Returning true at the first match ends the walk, so among equal names the first drawn wins.
    walk(root, [&](Node* n) {
        if (n->getName() == name) found = n;
        return found != nullptr;
    });
    return found;
}

Node* Harness::findByTag(int tag, Node* root) const {
    Node* found = nullptr;
    walk(root, [&](Node* n) {
        if (n->getTag() == tag) found = n;
        return found != nullptr;
    });
    return found;
}

}  // namespace test
}  // namespace engine
