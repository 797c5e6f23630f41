#pragma once

#include "engine/Scene.h"

namespace engine {

// A scene that shows the outgoing and the incoming scene while it runs. The director starts it
// at its switch (the incoming scene enters) and ends it at the switch after its slide has run
// (the outgoing scene exits, the incoming one becomes the running scene).
class TransitionScene : public Scene {
public:
    // Tag of the slide's actions on the two scenes.
    static constexpr int kSlideActionTag = 0x51de;

    static TransitionScene* create(float duration, Scene* scene);
    virtual bool initWithDuration(float duration, Scene* scene);
    bool init(float duration, Scene* scene) { return initWithDuration(duration, scene); }
    ~TransitionScene() override;

    Scene* getInScene() const { return _inScene; }
    Scene* getOutScene() const { return _outScene; }
    float getDuration() const { return _duration; }

    // Director side.
    void start(Scene* outScene);
    void finish();

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void collectInDrawOrder(std::vector<Node*>& out) override;
    void cleanup() override;

protected:
    // Starts the scenes' motion; the base does none.
    virtual void startSlide() {}

    Scene* _inScene = nullptr;   // retained
    Scene* _outScene = nullptr;  // retained
    float _duration = 0.f;
};

// The incoming scene enters from the right edge; the outgoing one leaves to the left.
class TransitionSlideInR : public TransitionScene {
public:
    static TransitionSlideInR* create(float duration, Scene* scene);

protected:
    void startSlide() override;
};

// The incoming scene enters from the left edge; the outgoing one leaves to the right.
class TransitionSlideInL : public TransitionScene {
public:
    static TransitionSlideInL* create(float duration, Scene* scene);

protected:
    void startSlide() override;
};

}  // namespace engine
