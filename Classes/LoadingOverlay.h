#pragma once

#include <functional>

#include "Classes/Popup.h"

namespace engine {
class Sprite;
}

// The modal busy indicator: dims the screen and shows a small figure hopping over its shadow.
// It blocks the input beneath like a popup but shows no panel or button, never stays on the
// popup stack, and the Back key closes it (with ok false) only when it is cancellable.
class LoadingOverlay : public Popup {
public:
    static LoadingOverlay* create(bool cancellable);
    // The dimming sprite is there but hidden: the screen stays undimmed under the figure.
    static LoadingOverlay* createWithoutBg(bool cancellable);

    LoadingOverlay();
    ~LoadingOverlay() override;

    void onEnter() override;
    void showContentAndBg() override;
    bool hide(bool ok, bool immediately) override;

    virtual bool init(bool cancellable);
    virtual bool initWithoutBg(bool cancellable);

    bool isCancellable() const { return _cancellable; }
    engine::Sprite* getFigure() const { return _rabbit; }
    engine::Sprite* getShadow() const { return _shadow; }

    // The keyframes of the hop, one row per frame of 1/24 s.
    struct Keyframe {
        float drop;         // figure moved down by this (negative: up)
        float heightScale;  // figure's y scale
        float shift;        // shadow moved left by this
        float widthScale;   // shadow's x scale
    };
    static constexpr int kFrameCount = 30;
    static const Keyframe kKeyframes[kFrameCount];

private:
    using Popup::init;

    bool _cancellable = false;
    engine::Sprite* _rabbit = nullptr;  // child
    engine::Sprite* _shadow = nullptr;  // child
    std::function<void()> _animationStep;
};
