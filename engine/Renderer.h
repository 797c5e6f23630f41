#pragma once

// The engine's base and the game's logic are built without the layers above them.
#ifdef PULO_ENGINE_FREE
#error "engine-free code includes the renderer"
#endif

#include <functional>
#include <vector>

#include "engine/base/Math.h"

namespace engine {

// One piece of drawing work queued during the visit and run in the render pass.
class RenderCommand {
public:
    enum class Type { CUSTOM, OTHER };

    virtual ~RenderCommand() = default;
    virtual void execute() = 0;

    Type getType() const { return _type; }
    float getGlobalZOrder() const { return _globalZOrder; }
    void setGlobalZOrder(float z) { _globalZOrder = z; }

protected:
    explicit RenderCommand(Type type) : _type(type) {}

private:
    Type _type;
    float _globalZOrder = 0.f;
};

// Runs `func` in the render pass. The owner keeps the command alive until it has run.
class CustomCommand : public RenderCommand {
public:
    CustomCommand() : RenderCommand(Type::CUSTOM) {}
    void init(float globalZOrder) { setGlobalZOrder(globalZOrder); }
    void execute() override {
        if (func) func();
    }

    std::function<void()> func;
};

// The queue of the frame's commands. Commands are not owned: whoever queues one keeps it alive
// until the render pass that runs it.
class Renderer {
public:
    Renderer() = default;
    virtual ~Renderer() = default;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Clears the frame's target at the start of a drawn frame; nothing headless.
    virtual void clearScreen() {}

    void addCommand(RenderCommand* command);
    // Runs the queue by global z-order (stable: equal z keeps queue order), then empties it.
    // Commands queued while the pass runs wait for the next pass.
    virtual void render();
    // Drops queued commands without running them.
    void clear() { _queue.clear(); }

    std::size_t getQueueSize() const { return _queue.size(); }
    // Commands run so far (a cheap way for tests to see the pass happen).
    unsigned long getExecutedCount() const { return _executed; }

protected:
    std::vector<RenderCommand*> _queue;
    unsigned long _executed = 0;
};

}  // namespace engine
