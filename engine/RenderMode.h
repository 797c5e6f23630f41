#pragma once

#include <cstdint>
#include <functional>

// 0 while frames are driven by the GL renderer (they draw), 1 while driven by the activity's
// main-loop entry (scheduler only).
extern int g_render_mode;

extern "C" void set_draw_call_render_mode(int mode);

namespace engine {

// Finds the Java side's AppActivity.setRenderMode "(J)V". Returns the bound call, or an empty
// function when the method is missing.
using RenderModeLookup = std::function<std::function<void(int64_t)>()>;

// Installed by the platform layer. Without a lookup the method counts as missing.
void setRenderModeLookup(RenderModeLookup lookup);

// Called by the director every frame with its renderPaused flag. Tells the Java side when the
// mode changes; when the method is missing nothing is remembered, so the next frame tries again.
void set_render_mode(bool mode);

// The mode last passed to the Java side.
bool getLastRenderMode();

}  // namespace engine
