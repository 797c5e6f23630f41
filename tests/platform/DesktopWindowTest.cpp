#include <gtest/gtest.h>

#include "desktop/DesktopWindow.h"

// The window the app opens without --size: about 85 % of the display's usable height at the
// design's 9 : 16 shape, never smaller than 405 x 720.
TEST(DesktopWindow, TheDefaultSizeFollowsTheDisplaysUsableHeight) {
    const struct {
        int usableHeight;
        int width, height;
    } cases[] = {
        {0, 405, 720},      // unknown display
        {768, 405, 720},    // 85 % would be below the least size
        {1040, 497, 884},   // a 1080-line desktop with a panel
        {1410, 673, 1198},  // a 1440-line desktop
        {2120, 1013, 1802},
    };
    for (const auto& c : cases) {
        const SDL_Point size = desktop::DesktopGLView::defaultWindowSize(c.usableHeight);
        EXPECT_EQ(c.width, size.x) << c.usableHeight;
        EXPECT_EQ(c.height, size.y) << c.usableHeight;
    }
}
