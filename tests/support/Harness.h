#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/GLView.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/base/Types.h"

namespace engine {
namespace test {

// Drives the real director headless: a view of a chosen frame size, frames of 1/60 s on a
// virtual clock, input at design coordinates, node look-ups.
class Harness {
public:
    static constexpr float kFrameDt = 1.f / 60.f;

    // A design size of Size::kZero leaves design units equal to pixels.
    explicit Harness(const Size& frameSize = Size(720.f, 1280.f),
                     const Size& designSize = Size(720.f, 1280.f));
    // Ends the director and frees every scene.
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    Director* director() const { return Director::getInstance(); }
    GLView* view() const { return _view; }

    // Full frames (drawn).
    void step(int frames = 1, float dt = kFrameDt);
    // Scheduler-only frames, as the activity's main-loop entry runs them while rendering pauses.
    void stepMainLoopOnly(int frames = 1, float dt = kFrameDt);
    // Frames of the kind the last setRenderMode call asked for (the runner's behaviour).
    void stepFollowingRenderMode(int frames = 1, float dt = kFrameDt);

    // The Java side's setRenderMode stand-in: records the values and switches the frame kind.
    void installRenderModeMethod();
    const std::vector<int64_t>& renderModeCalls() const { return _renderModeCalls; }

    // Runs the scene (first or replacing) and steps until it is the running scene and no
    // transition is left. False when that does not happen within maxFrames.
    bool runScene(Scene* scene, int maxFrames = 120);
    bool stepUntilTransitionDone(int maxFrames = 120);

    // Touches at design coordinates. Queued for the next frame's poll unless `now`.
    void touchDown(int id, const Vec2& at, bool now = false);
    void touchMove(int id, const Vec2& at, bool now = false);
    void touchUp(int id, const Vec2& at, bool now = false);
    // The synchronous touch-cancel entry.
    void touchCancel(int id);
    // Down, one frame, up, one frame.
    void tap(const Vec2& at, int id = 0);

    void keyPress(EventKeyboard::KeyCode code, bool now = false);
    void keyRelease(EventKeyboard::KeyCode code, bool now = false);
    // Press, one frame, release, one frame.
    void keyTap(EventKeyboard::KeyCode code);

    // What the engine dispatches once the GL context is back.
    void comeToForeground();

    // In drawing order from root (the running scene when null), root included.
    Node* findByName(const std::string& name, Node* root = nullptr) const;
    Node* findByTag(int tag, Node* root = nullptr) const;
    template <class T>
    T* findByType(Node* root = nullptr) const {
        T* found = nullptr;
        walk(root, [&found](Node* n) {
            if (!found) found = dynamic_cast<T*>(n);
            return found != nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> findAllByType(Node* root = nullptr) const {
        std::vector<T*> all;
        walk(root, [&all](Node* n) {
            if (T* t = dynamic_cast<T*>(n)) all.push_back(t);
            return false;
        });
        return all;
    }

private:
    void touch(void (GLView::*entry)(int, const int[], const float[], const float[]), int id, const Vec2& at,
               bool now);
    // Visits nodes until fn returns true.
    void walk(Node* root, const std::function<bool(Node*)>& fn) const;

    GLView* _view = nullptr;
    std::vector<int64_t> _renderModeCalls;
    bool _renderModeInstalled = false;
};

}  // namespace test
}  // namespace engine
