/*
 * Passes mode changes to a callable obtained from an installed lookup, and separately holds a
 * global mode set through a C function.
 */
#include "engine/RenderMode.h"

#include "engine/base/Log.h"

int g_render_mode = 0;

extern "C" void set_draw_call_render_mode(int mode) {
    g_render_mode = mode;
}

namespace engine {

namespace {
RenderModeLookup s_lookup;
bool s_lastMode = false;
}  // namespace

void setRenderModeLookup(RenderModeLookup lookup) {
    s_lookup = std::move(lookup);
}

bool getLastRenderMode() {
    return s_lastMode;
}

void set_render_mode(bool mode) {
    if (mode == s_lastMode) return;
    // Looked up again for each change and not kept.
    std::function<void(int64_t)> call = s_lookup ? s_lookup() : std::function<void(int64_t)>();
    if (!call) return;  // retried next frame
    log("set_render_mode: %d -> %d", s_lastMode ? 1 : 0, mode ? 1 : 0);
    call(mode ? 1 : 0);
    // Remembered only after the call, so an empty callable leaves the change pending.
    s_lastMode = mode;
}

}  // namespace engine
