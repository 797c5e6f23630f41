#pragma once

#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

// The view the director draws into. This base is the headless one: no window and no GL context.
// Desktop and test back ends subclass it for a real window or an offscreen context.
class GLView : public Ref {
public:
    enum class ResolutionPolicy {
        // The design height is kept; the width follows the frame's aspect ratio.
        FIXED_HEIGHT,
    };

    static GLView* create(const std::string& title);
    bool init(const std::string& title);
    virtual bool initWithTitle(const std::string& title);

    GLView();
    ~GLView() override;

    const std::string& getTitle() const { return _title; }

    // Pixels.
    Size getFrameSize() const { return _frameSize; }
    virtual void setFrameSize(float width, float height);

    // scale = frame height / h; design width = ceil(frame width / scale).
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return _designSize; }
    Size getVisibleSize() const { return _designSize; }
    Vec2 getVisibleOrigin() const { return Vec2::kZero; }
    float getScaleX() const { return _scale; }
    float getScaleY() const { return _scale; }

    // Frame pixels (y down) to design units (y up), and back.
    Vec2 frameToDesign(float x, float y) const;
    Vec2 designToFrame(const Vec2& design) const;

    // Touch entries in frame pixels; they dispatch at once (call them from pollEvents or via
    // queueEvent to keep the frame order).
    void handleTouchesBegin(int num, const int ids[], const float xs[], const float ys[]);
    void handleTouchesMove(int num, const int ids[], const float xs[], const float ys[]);
    void handleTouchesEnd(int num, const int ids[], const float xs[], const float ys[]);
    // Synchronous: every touch in progress with one of the ids ends as cancelled and is forgotten;
    // unknown ids are ignored.
    void handleTouchesCancel(int num, const int ids[], const float xs[], const float ys[]);

    // One press and one release per keystroke: a press of a key already held is dropped, and so
    // is a release of a key not held.
    void handleKeyPress(EventKeyboard::KeyCode code);
    void handleKeyRelease(EventKeyboard::KeyCode code);
    // Focus lost: releases every held key.
    void releaseHeldKeys();
    bool isKeyHeld(EventKeyboard::KeyCode code) const { return _heldKeys.count(code) > 0; }

    // Any thread: work for the next poll, run in arrival order (input, platform results).
    void queueEvent(std::function<void()> event);
    // Runs the queued events. Back ends pump their own event source first, then call this.
    virtual void pollEvents();

    virtual bool isOpenGLReady() const { return false; }
    virtual void swapBuffers() {}
    virtual void end() {}
    virtual bool windowShouldClose() const { return false; }

protected:
    std::string _title;
    Size _frameSize{720.f, 1280.f};
    Size _designSize{720.f, 1280.f};  // equals the frame until a design size is set
    float _scale = 1.f;
    bool _designSet = false;
    Size _designRequest;
    std::set<EventKeyboard::KeyCode> _heldKeys;

private:
    std::mutex _queueMutex;
    std::vector<std::function<void()>> _queue;
};

}  // namespace engine
