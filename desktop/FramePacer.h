#pragma once

#include <chrono>
#include <functional>

namespace desktop {

// The desktop's frame loop step, as the phone's Java side drives the engine: while the game asks
// for scheduler-only frames (battery saving) each frame runs the scheduler and draws nothing,
// otherwise it draws; either way the thread sleeps until the next frame is due, so an idle
// screen costs a wake-up a frame and no busy wait.
class FramePacer {
public:
    // `beforeFrame` runs ahead of each frame (the web views' own events).
    explicit FramePacer(std::function<void()> beforeFrame = nullptr) : _beforeFrame(std::move(beforeFrame)) {}

    // One frame, then the sleep until the next one.
    void frame();

private:
    std::function<void()> _beforeFrame;
    std::chrono::steady_clock::time_point _next = std::chrono::steady_clock::now();
};

}  // namespace desktop
