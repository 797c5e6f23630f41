#include "engine/Director.h"

#include <cfloat>
#include <memory>

#include "engine/ActionManager.h"
#include "engine/EventDispatcher.h"
#include "engine/GLContext.h"
#include "engine/GLProgramCache.h"
#include "engine/GLView.h"
#include "engine/RenderMode.h"
#include "engine/Renderer.h"
#include "engine/RendererGL.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/TextureCache.h"
#include "engine/Transition.h"
#include "engine/base/Log.h"

namespace engine {

namespace {
Director* s_director = nullptr;

void safeRelease(Ref* r) {
    if (r) r->release();
}

// Keeps a scene alive inside a held request; the reference goes with the closure.
std::shared_ptr<Scene> hold(Scene* scene) {
    if (scene) scene->retain();
    return std::shared_ptr<Scene>(scene, [](Scene* s) { safeRelease(s); });
}
}  // namespace

Director* Director::getInstance() {
    if (!s_director) s_director = new Director();
    return s_director;
}

void Director::destroyInstance() {
    if (!s_director) return;
    Director* d = s_director;
    // Runs while s_director is still set, so scene callbacks that call getInstance reach this
    // director and do not create a second one. The pool is cleared before the reset for the same
    // reason.
    if (!d->_ended) d->purge();
    AutoreleasePool::getInstance()->clear();
    s_director = nullptr;
    d->release();
}

Director::Director() {
    _scheduler = new Scheduler();
    _actionManager = new ActionManager();
    _scheduler->setActionManager(_actionManager);
    _eventDispatcher = new EventDispatcher();
    // Draws once a GL context is current; without one the pass runs and draws nothing.
    _renderer = new GLRenderer();
    _textureCache = TextureCache::getInstance();
    _contextListener = GLContext::addRecreatedListener([this] { handleContextRecreated(); });
}

void Director::handleContextRecreated() {
    // The context marked its objects dead; textures upload again on their next use, the built-in
    // programs are rebuilt now so the game's own can be made over them on the event.
    GLProgramCache::getInstance()->reloadDefaultGLPrograms();
    _eventDispatcher->dispatchCustomEvent(kEventComeToForeground);
    // The new surface holds nothing yet: draw it once even while rendering pauses.
    requestDrawnFrame();
}

Director::~Director() {
    // Removed first because the listener captured this and must not fire on a director that is
    // being torn down.
    GLContext::removeRecreatedListener(_contextListener);
    safeRelease(_view);
    _view = nullptr;
    _eventDispatcher->removeAllEventListeners();
    _actionManager->removeAllActions();
    _scheduler->unscheduleAll();
    _scheduler->setActionManager(nullptr);
    _scheduler->release();
    _actionManager->release();
    _eventDispatcher->release();
    delete _renderer;
}

void Director::setOpenGLView(GLView* view) {
    if (view == _view) return;
    // The new view is retained before the old one is released, and the member changes last.
    if (view) view->retain();
    safeRelease(_view);
    _view = view;
}

// Takes a reference on the node and runs its enter callbacks at once, without waiting for a frame.
// The member is changed before the old node's exit callbacks run, so they already see the new
// node.
void Director::setNotificationNode(Node* node) {
    if (node == _notificationNode) return;
    if (node) node->retain();
    Node* old = _notificationNode;
    _notificationNode = node;
    if (old) {
        if (old->isRunning()) {
            old->onExitTransitionDidStart();
            old->onExit();
        }
        old->cleanup();
        old->release();
    }
    if (node && !_ended) {
        node->onEnter();
        node->onEnterTransitionDidFinish();
    }
}

Size Director::getVisibleSize() const {
    return _view ? _view->getVisibleSize() : Size::kZero;
}

Vec2 Director::getVisibleOrigin() const {
    return _view ? _view->getVisibleOrigin() : Vec2::kZero;
}

Size Director::getWinSize() const {
    return _view ? _view->getDesignResolutionSize() : Size::kZero;
}

// Takes ownership: the renderer passed in is deleted here on the next replacement or in the
// destructor. Null is ignored, so mainLoop can use _renderer without a check.
void Director::setRenderer(Renderer* renderer) {
    if (!renderer || renderer == _renderer) return;
    delete _renderer;
    _renderer = renderer;
}

Scene* Director::getPreviousScene() const {
    if (_sceneStack.size() < 2) return nullptr;
    // With a stack of A, B, C this is B, the scene that popScene would return to.
    return _sceneStack[_sceneStack.size() - 2];
}

// --- scene requests ---

Director::Request Director::checkRequest(const char* what) {
    // The order of the tests matters. Ending refuses everything; a running transition comes next,
    // because its requests can wait; only without one does a pending switch refuse. On HOLD the
    // caller must fill _heldRequest itself, since the filled slot is what makes the following
    // request be refused.
    if (_ended || _purgeRequested) {
        log("Director: %s ignored: the director is ending", what);
        return Request::REFUSE;
    }
    if (_transition) {
        if (!_heldRequest) {
            log("Director: %s held until the transition ends", what);
            return Request::HOLD;
        }
        log("Director: %s refused: a request is already waiting for the transition", what);
        return Request::REFUSE;
    }
    if (_pending.kind != Switch::Kind::NONE) {
        log("Director: %s refused: a scene change is already pending this frame", what);
        return Request::REFUSE;
    }
    return Request::ACCEPT;
}

void Director::setSwitch(Scene* incoming, Scene* outgoing, bool cleanupOutgoing) {
    // incoming and outgoing arrive with one reference each for the switch.
    _pending.incoming = incoming;
    _pending.outgoing = outgoing;
    _pending.cleanupOutgoing = cleanupOutgoing;
    // The kind follows from the scene's type. _pending.transition is only a typed view of incoming
    // and has no reference of its own.
    auto* t = dynamic_cast<TransitionScene*>(incoming);
    if (t) {
        _pending.kind = Switch::Kind::TRANSITION_START;
        _pending.transition = t;
    } else {
        _pending.kind = Switch::Kind::PLAIN;
        _pending.transition = nullptr;
    }
}

void Director::runWithScene(Scene* scene) {
    ENGINE_ASSERT(scene != nullptr, "scene must not be null");
    if (!scene) return;
    // replaceScene sends a call back here only when there is no stack, no running scene and no
    // pending switch, so the two cannot call each other endlessly.
    if (!_sceneStack.empty() || _runningScene) {
        log("Director: runWithScene with a scene running; replacing it");
        replaceScene(scene);
        return;
    }
    Request r = checkRequest("runWithScene");
    if (r == Request::HOLD) {
        auto s = hold(scene);
        _heldRequest = [this, s] { runWithScene(s.get()); };
    }
    if (r != Request::ACCEPT) return;
    auto* t = dynamic_cast<TransitionScene*>(scene);
    // The stack never stores the transition, only the scene it leads to; the transition itself
    // travels in the switch. That is why two references are taken, one on top for the stack and
    // one on scene for the switch.
    Scene* top = t ? t->getInScene() : scene;
    top->retain();
    _sceneStack.push_back(top);
    scene->retain();
    setSwitch(scene, nullptr, false);
}

void Director::replaceScene(Scene* scene) {
    ENGINE_ASSERT(scene != nullptr, "scene must not be null");
    if (!scene) return;
    if (_sceneStack.empty() && !_runningScene && _pending.kind == Switch::Kind::NONE) {
        runWithScene(scene);
        return;
    }
    Request r = checkRequest("replaceScene");
    if (r == Request::HOLD) {
        auto s = hold(scene);
        _heldRequest = [this, s] { replaceScene(s.get()); };
    }
    if (r != Request::ACCEPT) return;
    auto* t = dynamic_cast<TransitionScene*>(scene);
    Scene* top = t ? t->getInScene() : scene;
    top->retain();
    Scene* outgoing = nullptr;
    if (_sceneStack.empty()) {
        _sceneStack.push_back(top);
    } else {
        outgoing = _sceneStack.back();  // the stack's reference moves to the switch
        _sceneStack.back() = top;
    }
    scene->retain();
    // The replaced scene has left the stack for good, so it is cleaned up when it exits.
    setSwitch(scene, outgoing, true);
}

void Director::replaceAllScenes(Scene* scene) {
    ENGINE_ASSERT(scene != nullptr, "scene must not be null");
    if (!scene) return;
    Request r = checkRequest("replaceAllScenes");
    if (r == Request::HOLD) {
        auto s = hold(scene);
        _heldRequest = [this, s] { replaceAllScenes(s.get()); };
    }
    if (r != Request::ACCEPT) return;
    // From A, B, C with D requested, A and B are cleaned up here and C stays as the top, which
    // replaceScene then swaps for D. They leave the stack before their cleanup runs, so callbacks
    // do not find them there.
    if (_sceneStack.size() > 1) {
        std::vector<Scene*> beneath(_sceneStack.begin(), _sceneStack.end() - 1);
        _sceneStack.erase(_sceneStack.begin(), _sceneStack.end() - 1);
        for (Scene* s : beneath) {
            s->cleanup();
            s->release();
        }
    }
    replaceScene(scene);
}

void Director::pushScene(Scene* scene) {
    ENGINE_ASSERT(scene != nullptr, "scene must not be null");
    if (!scene) return;
    Request r = checkRequest("pushScene");
    if (r == Request::HOLD) {
        auto s = hold(scene);
        _heldRequest = [this, s] { pushScene(s.get()); };
    }
    if (r != Request::ACCEPT) return;
    auto* t = dynamic_cast<TransitionScene*>(scene);
    Scene* top = t ? t->getInScene() : scene;
    Scene* outgoing = _sceneStack.empty() ? nullptr : _sceneStack.back();
    // The covered scene keeps its place and its stack reference, so the switch needs one of its
    // own. It is not cleaned up, because a later pop brings it back.
    if (outgoing) outgoing->retain();
    top->retain();
    _sceneStack.push_back(top);
    scene->retain();
    setSwitch(scene, outgoing, false);
}

void Director::popScene() {
    popSceneWithTransition(std::function<TransitionScene*(Scene*)>());
}

void Director::popSceneWithTransition(
    const std::function<TransitionScene*(Scene* incoming)>& makeTransition) {
    if (!_runningScene) ENGINE_ASSERT(false, "running scene should not null");
    if (_sceneStack.empty()) return;
    Request r = checkRequest("popScene");
    if (r == Request::HOLD) _heldRequest = [this, makeTransition] { popSceneWithTransition(makeTransition); };
    if (r != Request::ACCEPT) return;
    Scene* outgoing = _sceneStack.back();  // the stack's reference moves to the switch
    _sceneStack.pop_back();
    // Popping the last scene leaves nothing to show, so the director ends instead of switching.
    // _runningScene has its own reference, so the exit work can still be done on it.
    if (_sceneStack.empty()) {
        outgoing->release();
        end();
        return;
    }
    Scene* top = _sceneStack.back();
    Scene* incoming = makeTransition ? makeTransition(top) : nullptr;
    // A missing factory, or one that returns null, falls back to a plain switch to the scene
    // beneath.
    if (!incoming) incoming = top;
    incoming->retain();
    setSwitch(incoming, outgoing, true);
}

void Director::transitionFinished(TransitionScene* transition) {
    // Ignores a transition that is not the current one and a repeated call. Only a mark is left
    // for doSwitch, so the transition is not torn down inside its own callback.
    if (transition != _transition || _pending.kind != Switch::Kind::NONE) return;
    _pending.kind = Switch::Kind::TRANSITION_END;
}

// --- the switch ---

void Director::doSwitch() {
    Switch sw = _pending;
    _pending = Switch();
    switch (sw.kind) {
        case Switch::Kind::NONE:
            return;
        case Switch::Kind::PLAIN: {
            Scene* exiting = _runningScene;
            if (exiting) {
                exiting->onExitTransitionDidStart();
                exiting->onExit();
                if (sw.cleanupOutgoing) exiting->cleanup();
            }
            _runningScene = sw.incoming;  // takes the switch's reference
            _dropUnusedTextures = exiting || sw.outgoing;
            safeRelease(exiting);
            safeRelease(sw.outgoing);
            _runningScene->onEnter();
            _runningScene->onEnterTransitionDidFinish();
            return;
        }
        case Switch::Kind::TRANSITION_START: {
            TransitionScene* t = sw.transition;
            _eventDispatcher->cancelAllTouches();
            _eventDispatcher->setInputBlocked(true);
            _transition = t;
            _transitionOutgoing = _runningScene;  // takes the running reference
            _transitionOutgoingCleanup = sw.cleanupOutgoing;
            _runningScene = t;  // takes the switch's reference
            safeRelease(sw.outgoing);
            t->start(_transitionOutgoing);
            return;
        }
        case Switch::Kind::TRANSITION_END: {
            TransitionScene* t = _transition;
            Scene* out = _transitionOutgoing;
            Scene* in = t->getInScene();
            if (out) {
                out->onExit();
                if (_transitionOutgoingCleanup) out->cleanup();
            }
            in->retain();
            in->onEnterTransitionDidFinish();
            _runningScene = in;
            t->finish();
            t->onExit();
            t->cleanup();
            _transition = nullptr;
            _transitionOutgoing = nullptr;
            _dropUnusedTextures = out != nullptr;
            safeRelease(out);
            safeRelease(t);
            _eventDispatcher->setInputBlocked(false);
            // A request that came during the slide now goes ahead (switched next frame).
            std::function<void()> held;
            held.swap(_heldRequest);
            if (held) held();
            return;
        }
    }
}

// Tears down all scene state in one go: unperformed switch, held request, transition, running
// scene, stack and notification node. Setting _ended afterwards makes mainLoop idle and
// checkRequest refuse.
void Director::purge() {
    _purgeRequested = false;
    _eventDispatcher->cancelAllTouches();
    Switch sw = _pending;
    _pending = Switch();
    safeRelease(sw.incoming);
    safeRelease(sw.outgoing);
    _heldRequest = nullptr;
    // Both scenes of the transition are exited here. The transition itself is _runningScene, so
    // the block below exits and releases it.
    if (_transition) {
        Scene* in = _transition->getInScene();
        if (_transitionOutgoing && _transitionOutgoing->isRunning()) _transitionOutgoing->onExit();
        if (in->isRunning()) in->onExit();
        if (_transitionOutgoing) _transitionOutgoing->cleanup();
        in->cleanup();
        safeRelease(_transitionOutgoing);
        _transitionOutgoing = nullptr;
        _transition = nullptr;
    }
    // Only compared with the stack entries later, not dereferenced, because the release below may
    // free it.
    Scene* cleaned = _runningScene;
    if (_runningScene) {
        if (_runningScene->isRunning()) {
            _runningScene->onExitTransitionDidStart();
            _runningScene->onExit();
        }
        _runningScene->cleanup();
        safeRelease(_runningScene);
        _runningScene = nullptr;
    }
    std::vector<Scene*> stack;
    // Swapped out so that cleanup callbacks see an empty stack and cannot disturb the loop.
    stack.swap(_sceneStack);
    for (Scene* s : stack) {
        if (s != cleaned) s->cleanup();
        s->release();
    }
    setNotificationNode(nullptr);
    _eventDispatcher->setInputBlocked(false);
    _ended = true;
    if (_view) _view->end();
}

// --- animation and the frame ---

void Director::stopAnimation() {
    _invalid = true;
}

// Forgets the last time stamp and forces a zero delta, so the stopped period is not played back as
// one huge step. mainLoop returns early on that zero, so the first call after a restart neither
// updates nor draws.
void Director::startAnimation() {
    if (!_invalid) return;
    _invalid = false;
    _nextDeltaTimeZero = true;
    _hasLastTime = false;
}

void Director::releaseDrawing() {
    // Stops at zero, so an unmatched release cannot cancel a later hold.
    if (_drawingHolds > 0) --_drawingHolds;
}

void Director::mainLoop() {
    auto now = std::chrono::steady_clock::now();
    // Used only when there is no earlier time stamp to measure from, on the first call or after a
    // restart.
    float dt = static_cast<float>(_animationInterval);
    if (_hasLastTime) dt = std::chrono::duration<float>(now - _lastTime).count();
    _lastTime = now;
    _hasLastTime = true;
    mainLoop(dt);
}

void Director::mainLoop(float dt) {
    AutoreleasePool* pool = AutoreleasePool::getInstance();
    if (_purgeRequested) {
        purge();
        pool->clear();
        return;
    }
    if (_ended || _invalid) {
        pool->clear();
        return;
    }
    if (_nextDeltaTimeZero) {
        _nextDeltaTimeZero = false;
        dt = 0.f;
    }
    _deltaTime = dt;
    if (dt < FLT_EPSILON) {
        pool->clear();
        return;
    }
    if (_view) _view->pollEvents();
    if (!_paused) _scheduler->update(dt);
    set_render_mode(isRenderPauseEffective());
    if (g_render_mode != 0) {
        // Skipped frame: no drawing, but a pending switch still happens so a transition never
        // freezes.
        doSwitch();
        pool->clear();
        dropUnusedTextures();
        return;
    }
    _renderer->clearScreen();
    doSwitch();
    if (_runningScene) _runningScene->visit(_renderer, Mat4::kIdentity, 0);
    if (_notificationNode) _notificationNode->visit(_renderer, Mat4::kIdentity, 0);
    _renderer->render();
    _drawnFrameRequested = false;
    ++_totalFrames;
    if (_view) _view->swapBuffers();
    pool->clear();
    dropUnusedTextures();
}

void Director::dropUnusedTextures() {
    if (!_dropUnusedTextures) return;
    _dropUnusedTextures = false;
    if (_textureCache) _textureCache->removeUnusedTextures();
}

}  // namespace engine
