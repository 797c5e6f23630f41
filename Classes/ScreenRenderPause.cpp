/*
 * Raises the director's renderPaused flag after two chained 1/60 s delays, carrying the token
 * taken at the start so that a raise overtaken by a resume or a leave is dropped, and lowers the
 * flag without delay.
 */
#include "Classes/ScreenRenderPause.h"

#include "Classes/UserData.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/Node.h"

using namespace engine;

namespace {
constexpr float kFrame = 1.0f / 60;
}

void ScreenRenderPause::pause(const char* /*label*/) {
    if (!_state.pause(UserData::getInstance()->_batterySaving)) return;
    const int token = _state.raiseToken();
    _screen->runAction(
        Sequence::create(DelayTime::create(kFrame), CallFunc::create([this, token] { delayLambda(token); })));
}

void ScreenRenderPause::delayLambda(int token) {
    _screen->runAction(
        Sequence::create(DelayTime::create(kFrame), CallFunc::create([this, token] { applyLambda(token); })));
}

void ScreenRenderPause::applyLambda(int token) {
    if (_state.raiseDue(token)) Director::getInstance()->renderPaused = true;
}

void ScreenRenderPause::resume(const char* /*label*/) {
    if (_state.resume()) Director::getInstance()->renderPaused = false;
}

void ScreenRenderPause::leave(bool outright, bool dropCount) {
    // Read before the state's leave, which may zero the count: read afterwards, a counted reason
    // could be missed and rendering stay paused.
    const bool counted = _state.count() > 0;
    _state.leave(dropCount);
    if (outright || counted) Director::getInstance()->renderPaused = false;
}
