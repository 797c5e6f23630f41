#pragma once

#include "engine/Application.h"
#include "engine/base/Types.h"

// The application delegate: launch, enter-background and enter-foreground hooks.
class AppDelegate : public engine::Application {
public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // The design size the launch hook picks for a frame of w x h pixels.
    static engine::Size designSizeFor(float w, float h);

    // False, with one log line naming the directory, when the asset root is missing or holds no
    // game files (without them every text is its key and no package shows).
    static bool checkAssets();

    // The store's failed write told with the "save_failed" popup on the running scene. False when
    // no scene runs yet: there is nowhere to tell it, so the next failure tries again.
    static bool showWriteFailure();
};
