/*
 * Runs a change of scene as a scene of its own, which holds both scenes by reference count, draws
 * them together and moves them with eased actions. The incoming scene must be set by
 * initWithDuration first, because start, visit and finish use it without a null check. start
 * enters it, lets the subclass begin the motion and queues a delay that reports to the director;
 * finish then clears what the motion left on both scenes.
 */
#include "engine/Transition.h"

#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/base/Log.h"

namespace engine {

TransitionScene* TransitionScene::create(float duration, Scene* scene) {
    return createWith<TransitionScene>(duration, scene);
}

bool TransitionScene::initWithDuration(float duration, Scene* scene) {
    ENGINE_ASSERT(scene != nullptr, "a transition needs an incoming scene");
    if (!scene || !Scene::init()) return false;
    _duration = duration;
    // The incoming scene is not added as a child, so this reference is what keeps it alive until
    // the destructor.
    scene->retain();
    _inScene = scene;
    return true;
}

TransitionScene::~TransitionScene() {
    if (_inScene) _inScene->release();
    if (_outScene) _outScene->release();
}

void TransitionScene::start(Scene* outScene) {
    // Retaining before releasing keeps the scene alive even if the same one is passed again.
    if (outScene) outScene->retain();
    if (_outScene) _outScene->release();
    _outScene = outScene;
    Scene::onEnter();  // the transition's own actions run from now on
    if (_outScene) _outScene->onExitTransitionDidStart();
    _inScene->onEnter();
    startSlide();
    // The delay runs on the transition, not on a scene, so it fires even when startSlide does
    // nothing, as in the base class.
    runAction(Sequence::create(DelayTime::create(_duration), CallFunc::create([this] {
                                   Director::getInstance()->transitionFinished(this);
                               })));
}

void TransitionScene::finish() {
    // Both scenes end where they belong: the outgoing one may come back (a push).
    _inScene->stopActionByTag(kSlideActionTag);
    // The slide is stopped first; otherwise a step still to come could move the scene away again.
    _inScene->setPosition(Vec2::kZero);
    if (_outScene) {
        _outScene->stopActionByTag(kSlideActionTag);
        _outScene->setPosition(Vec2::kZero);
    }
}

void TransitionScene::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    // The outgoing scene is drawn first, so the incoming one covers it; collectInDrawOrder keeps
    // the same order.
    if (_outScene) _outScene->visit(renderer, parentTransform, parentFlags);
    _inScene->visit(renderer, parentTransform, parentFlags);
}

void TransitionScene::collectInDrawOrder(std::vector<Node*>& out) {
    out.push_back(this);
    if (_outScene) _outScene->collectInDrawOrder(out);
    _inScene->collectInDrawOrder(out);
}

void TransitionScene::cleanup() {
    // The scenes are not children: the director decides their clean-up.
    stopAllActions();
    unscheduleAllCallbacks();
}

TransitionSlideInR* TransitionSlideInR::create(float duration, Scene* scene) {
    return createWith<TransitionSlideInR>(duration, scene);
}

namespace {
// With direction 1 and a width of 960, the incoming scene goes from x = 960 to 0 and the outgoing
// one to -960. Equal duration and easing keep their edges together if the outgoing scene starts at
// 0.
void slide(Scene* in, Scene* out, float duration, float direction) {
    float w = Director::getInstance()->getVisibleSize().width;
    in->setPosition(Vec2(direction * w, 0.f));
    Action* a = in->runAction(EaseOut::create(MoveTo::create(duration, Vec2::kZero), 2.f));
    a->setTag(TransitionScene::kSlideActionTag);
    if (out) {
        a = out->runAction(EaseOut::create(MoveTo::create(duration, Vec2(-direction * w, 0.f)), 2.f));
        a->setTag(TransitionScene::kSlideActionTag);
    }
}
}  // namespace

void TransitionSlideInR::startSlide() {
    slide(_inScene, _outScene, _duration, 1.f);
}

TransitionSlideInL* TransitionSlideInL::create(float duration, Scene* scene) {
    return createWith<TransitionSlideInL>(duration, scene);
}

void TransitionSlideInL::startSlide() {
    slide(_inScene, _outScene, _duration, -1.f);
}

}  // namespace engine
