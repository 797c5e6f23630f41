/*
 * Shows a rabbit and its shadow in an endless animation over a darkened screen while the game is
 * busy. init prepares the sprites unseen, showContentAndBg fades them in and starts a step that
 * re-arms itself for every keyframe, and hide fades them out once the base class agrees to close.
 * onEnter takes the overlay off the popup stack and replaces the key handling, so that the overlay
 * closes by its owner's call or, where allowed, by Back.
 */
#include "Classes/LoadingOverlay.h"

#include <algorithm>
#include <memory>
#include <new>

#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/EventListener.h"
#include "engine/Sprite.h"

using namespace engine;

namespace {

constexpr float kFadeTime = 0.2f;
constexpr float kFrameTime = 1.f / 24.f;

}  // namespace

// Offsets count from the sprites' starting positions and scales from 1. The last row nearly equals
// the first (0.05 against 0, 1.0001 against 1), so the loop closes without a visible jump. Thirty
// rows at 1/24 second make 1.25 seconds a round.
const LoadingOverlay::Keyframe LoadingOverlay::kKeyframes[LoadingOverlay::kFrameCount] = {
    {0.f, 1.f, 0.f, 1.f},
    {0.0126f, 1.0001f, -0.0045f, 1.f},
    {0.0253f, 1.0002f, -0.0091f, 1.f},
    {0.0379f, 1.0002f, -0.0136f, 0.9999f},
    {3.5189f, 0.9446f, -0.0182f, 0.9999f},
    {7.f, 0.8889f, -0.0227f, 0.9999f},
    {10.75f, 0.8294f, -0.0273f, 0.9999f},
    {14.5f, 0.7698f, -0.0318f, 0.9999f},
    {14.5f, 0.7698f, -0.0364f, 0.9998f},
    {14.5f, 0.7698f, -0.0409f, 0.9998f},
    {14.5f, 0.7698f, -0.0455f, 0.9998f},
    {14.5f, 0.7807f, -0.05f, 0.9998f},
    {-22.8f, 0.7915f, -1.275f, 0.8749f},
    {-21.6214f, 0.8024f, -2.5f, 0.75f},
    {-20.4429f, 0.8133f, -2.5f, 0.7502f},
    {-19.2643f, 0.8241f, -2.5f, 0.7503f},
    {-18.0857f, 0.835f, -2.5f, 0.7752f},
    {-16.9071f, 0.8459f, -2.5f, 0.8002f},
    {-15.7286f, 0.8567f, -2.5f, 0.8251f},
    {-14.55f, 0.8676f, -2.5f, 0.85f},
    {-3.75f, 0.8784f, -1.6667f, 0.9f},
    {7.05f, 0.8893f, -0.8333f, 0.95f},
    {14.5f, 0.7695f, 0.f, 1.f},
    {14.4875f, 0.7695f, 0.f, 1.f},
    {14.475f, 0.7695f, 0.f, 1.f},
    {14.4625f, 0.7695f, 0.f, 1.f},
    {14.45f, 0.7695f, 0.f, 1.f},
    {7.f, 0.889f, 0.f, 1.f},
    {3.525f, 0.9446f, 0.f, 1.f},
    {0.05f, 1.0001f, 0.f, 1.f},
};

LoadingOverlay* LoadingOverlay::create(bool cancellable) {
    return createWith<LoadingOverlay>(cancellable);
}

// Does its own allocation because it runs initWithoutBg in place of init. The result is
// autoreleased: a caller that neither shows nor retains it loses it.
LoadingOverlay* LoadingOverlay::createWithoutBg(bool cancellable) {
    auto* o = new (std::nothrow) LoadingOverlay();
    if (o && o->initWithoutBg(cancellable)) {
        o->autorelease();
        return o;
    }
    delete o;
    return nullptr;
}

LoadingOverlay::LoadingOverlay() = default;

LoadingOverlay::~LoadingOverlay() = default;

bool LoadingOverlay::init(bool cancellable) {
    _cancellable = cancellable;
    const Size vs = Director::getInstance()->getVisibleSize();
    Sprite* dim = Sprite::createWithSpriteFrameName("black_a80.png");
    _rabbit = Sprite::createWithSpriteFrameName("ani_rabbit.png");
    _shadow = Sprite::createWithSpriteFrameName("ani_shadow.png");
    // Checked before the retain below, so a failure here leaves no extra reference behind.
    if (!dim || !_rabbit || !_shadow) return false;
    // init gives this sprite no parent, so without the retain the autorelease would free it while
    // _background still points to it.
    dim->retain();
    _background = dim;
    // One scale for both directions fits the height: a picture 640 high on a screen of 1280 is
    // doubled. The test avoids a division by zero.
    if (dim->getContentSize().height > 0.f) dim->setScale(vs.height / dim->getContentSize().height);
    dim->setPosition(vs.width / 2.f, vs.height / 2.f);

    _rabbit->setPosition(vs.width / 2.f, vs.height / 2.f);
    _rabbit->setOpacity(0);
    addChild(_rabbit, 2);
    _shadow->setPosition(vs.width / 2.f, vs.height / 2.f - 65.f);
    _shadow->setOpacity(0);
    addChild(_shadow, 1);
    return Popup::init();
}

bool LoadingOverlay::initWithoutBg(bool cancellable) {
    if (!init(cancellable)) return false;
    // Hidden rather than left out, so _background is still a valid node for code that uses it.
    _background->setVisible(false);
    return true;
}

void LoadingOverlay::onEnter() {
    Popup::onEnter();
    // Never on the stack: a popup shown over the overlay is the first popup of its screen.
    if (!_s_popups.empty() && _s_popups.back() == this) _s_popups.pop_back();
    // Only Back may close it (as a cancel); Enter is swallowed like every other key, so the
    // owner's onHidden(true) always means the owner's own close.
    if (_keyListener) {
        _keyListener->onKeyReleased = [this](EventKeyboard::KeyCode code, Event* event) {
            event->stopPropagation();
            if (code != EventKeyboard::KeyCode::KEY_BACK) return;
            // hide may drop the last reference to the overlay; this one keeps it alive until the
            // handler is done.
            retain();
            hide(false, false);
            release();
        };
    }
}

void LoadingOverlay::showContentAndBg() {
    // Read before the base call, which may change the flag. A call during a running animation must
    // not start a second loop beside the first.
    const bool wasAnimating = _animating;
    Popup::showContentAndBg();
    if (wasAnimating) return;
    _content->setVisible(false);
    _rabbit->runAction(FadeIn::create(kFadeTime));
    _shadow->runAction(FadeIn::create(kFadeTime));

    auto counter = std::make_shared<int>(0);
    const Vec2 rabbitStart = _rabbit->getPosition();
    const Vec2 shadowStart = _shadow->getPosition();
    // The counter moves on before it is used, so the first step heads for row 1 and row 0 comes up
    // after row 29: (29 + 1) % 30 = 0.
    _animationStep = [this, counter, rabbitStart, shadowStart]() {
        *counter = (*counter + 1) % kFrameCount;
        const Keyframe& k = kKeyframes[*counter];
        // Targets are worked out from the starting position, not the current one, so rounding and
        // cut-off moves do not add up. A drop of 14.5 means 14.5 below the start, a negative drop
        // lifts the rabbit.
        _rabbit->runAction(MoveTo::create(kFrameTime, rabbitStart - Vec2(0.f, k.drop)));
        _rabbit->runAction(ScaleTo::create(kFrameTime, 1.f, k.heightScale));
        _shadow->runAction(MoveTo::create(kFrameTime, shadowStart - Vec2(k.shift, 0.f)));
        _shadow->runAction(ScaleTo::create(kFrameTime, k.widthScale, 1.f));
        // The wait is as long as the moves, so one keyframe ends as the next begins. It runs on
        // the overlay itself and therefore ends with the overlay's actions.
        runAction(Sequence::create(DelayTime::create(kFrameTime), CallFunc::create([this]() {
                                       // A copy: the step re-arms itself through the member.
                                       std::function<void()> step = _animationStep;
                                       if (step) step();
                                   })));
    };
    _animationStep();
}

// For an overlay that is not cancellable only hide(false, false) is refused; hide(true, false) and
// hide(false, true) go on to the base class.
bool LoadingOverlay::hide(bool ok, bool immediately) {
    // The user's Back on an overlay that may not be cancelled does nothing.
    if (!ok && !immediately && !_cancellable) return false;
    // The fade waits for the base class's consent, so a refused hide leaves the rabbit on screen.
    if (!Popup::hide(ok, immediately)) return false;
    _rabbit->runAction(FadeOut::create(kFadeTime));
    _shadow->runAction(FadeOut::create(kFadeTime));
    return true;
}
