#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace desktop {

struct PlatformConfig {
    // The writable directory, ending with "/": analytics.jsonl and shared images go there.
    std::string writableDir;
    // A launch link given on the command line ("pulo://..."), or "".
    std::string launchLink;
    // The window's size in pixels: the desktop's "real screen size".
    std::function<void(int* width, int* height)> windowSize;
};

// The text of `key` in the player's language with "{slot}" filled in; `english` while the game
// has no resources yet (tests of the platform alone). The desktop's own views use it.
std::string gameText(const char* key, const char* english,
                     const std::vector<std::pair<std::string, std::string>>& slots = {});

// The desktop's Java side and plugins: call once before the game starts.
void installPlatform(const PlatformConfig& config);

// The Java side's static methods on the desktop (see JavaSide): vibration and sharing log,
// device queries say "desktop", the launch link is held here, and the render mode switches the
// frame loop between drawing and scheduler-only frames.
class DesktopJava {
public:
    static void install(const PlatformConfig& config);
    // True while the game asked for scheduler-only frames (setRenderMode 1).
    static bool renderPaused();
    // Called on each setRenderMode with the new state; the desktop loop follows it.
    static void setRenderModeListener(std::function<void(bool paused)> listener);
    // Where shareImg puts the pictures: <writable>/shared/.
    static std::string sharedDir();
};

// The analytics plugin "GoogleAnalyticsPlugin" on the desktop (one JSON line per call in
// <writable>/analytics.jsonl) and the house-ad plugins "GooglePlayAds" and "UnityAds".
void registerDesktopPlugins(const std::string& writableDir);

}  // namespace desktop
