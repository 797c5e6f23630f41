/*
 * Queues borrowed command pointers and runs them in global z order, swapping the queue out first
 * so that commands may queue more while running.
 */
#include "engine/Renderer.h"

#include <algorithm>

namespace engine {

void Renderer::addCommand(RenderCommand* command) {
    if (command) _queue.push_back(command);
}

void Renderer::render() {
    std::vector<RenderCommand*> batch;
    batch.swap(_queue);
    std::stable_sort(batch.begin(), batch.end(), [](RenderCommand* a, RenderCommand* b) {
        return a->getGlobalZOrder() < b->getGlobalZOrder();
    });
    for (RenderCommand* c : batch) {
        c->execute();
        ++_executed;
    }
}

}  // namespace engine
