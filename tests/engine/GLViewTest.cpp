/*
 * Checks that a view scales by height alone, so the visible height equals the design height and
 * the width follows from the frame's shape.
 */
#include <gtest/gtest.h>

#include "engine/Director.h"
#include "engine/GLView.h"
#include "tests/support/Harness.h"

using namespace engine;
using engine::test::Harness;

namespace {

void expectNear(const Vec2& actual, const Vec2& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}

TEST(GLViewDesign, FixedHeightKeepsTheHeightAndRoundsTheWidthUp) {
    struct Case {
        float frameW, frameH, designW, designH, visibleW;
    };
    // For 828x1792 the scale is 1792 / 1559, about 1.1495, and 828 / 1.1495 is about 720.3,
    // rounded up to 721. A 600x1280 frame has scale 1 and shows 600 units, less than the design
    // width.
    const Case cases[] = {
        {1080, 1920, 720, 1280, 720}, {828, 1792, 720, 1559, 721}, {1125, 2436, 720, 1559, 720},
        {1080, 2160, 720, 1440, 720}, {405, 720, 720, 1280, 720},  {1440, 2560, 720, 1280, 720},
        {1080, 1944, 720, 1296, 720}, {600, 1280, 720, 1280, 600},
    };
    for (const Case& c : cases) {
        Harness h(Size(c.frameW, c.frameH), Size(c.designW, c.designH));
        Size v = h.director()->getVisibleSize();
        EXPECT_EQ(v.width, c.visibleW) << c.frameW << "x" << c.frameH;
        EXPECT_EQ(v.height, c.designH) << c.frameW << "x" << c.frameH;
        EXPECT_EQ(h.director()->getVisibleOrigin(), Vec2::kZero);
        // Frame pixels with y down -> design units with y up.
        Vec2 p = h.view()->frameToDesign(0.f, c.frameH);
        expectNear(p, Vec2(0, 0), "bottom-left");
        p = h.view()->frameToDesign(c.frameW / 2, 0.f);
        // Uses the unrounded width, so 828 gives about 360.2 here and not half of 721.
        expectNear(p, Vec2(c.frameW / 2 / (c.frameH / c.designH), c.designH), "top-middle");
    }
}

}  // namespace
