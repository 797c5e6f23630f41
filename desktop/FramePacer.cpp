#include "desktop/FramePacer.h"

#include <thread>

#include "desktop/DesktopAds.h"
#include "desktop/DesktopPlatform.h"
#include "engine/Director.h"
#include "engine/RenderMode.h"

namespace desktop {

void FramePacer::frame() {
    using clock = std::chrono::steady_clock;
    engine::Director* director = engine::Director::getInstance();
    // Battery saving asks for scheduler-only frames: the activity's main-loop entry. An ad over
    // the game still draws, as the phone shows it in a window of its own.
    const bool drawAd = HouseAdsPlugin::takeFrameRequest();
    set_draw_call_render_mode(DesktopJava::renderPaused() && !drawAd ? 1 : 0);
    if (_beforeFrame) _beforeFrame();
    director->mainLoop();
    const auto interval = std::chrono::duration_cast<clock::duration>(
        std::chrono::duration<double>(director->getAnimationInterval()));
    _next += interval;
    const auto now = clock::now();
    if (_next > now) {
        std::this_thread::sleep_for(_next - now);
    } else {
        // Behind (a slow frame): no burst of frames to catch up.
        _next = now;
    }
}

}  // namespace desktop
