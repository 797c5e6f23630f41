/*
 * Checks how a frame size is sorted into a screen style and how a node is moved when the design is
 * taller than 1280. The table tests give each frame to the functions that take a size, then build
 * a Harness of that size and check what follows from the running view. The Harness therefore has
 * to exist before SetAnchor() and the style query without arguments are called.
 */
#include <gtest/gtest.h>

#include "Classes/AppDelegate.h"
#include "Classes/UIHelper.h"
#include "engine/Node.h"
#include "tests/support/Harness.h"

using engine::Size;
using engine::test::Harness;

// In this table heights 2436, 1792 and 2688 mean NOTCHED at whatever width; otherwise height
// divided by width decides, with TALL from 1.8 up. So 1944 / 1080 = 1.8 is TALL and 1943 / 1080 =
// 1.799 is NORMAL.
TEST(UIHelper, ScreenStyleByFrame) {
    struct Case {
        float w, h;
        ScreenStyle style;
    } cases[] = {
        {1125, 2436, ScreenStyle::NOTCHED}, {828, 1792, ScreenStyle::NOTCHED},
        {1242, 2688, ScreenStyle::NOTCHED}, {2000, 1792, ScreenStyle::NOTCHED},  // whatever the width
        {1080, 1920, ScreenStyle::NORMAL},  {1080, 2160, ScreenStyle::TALL},
        {1080, 1944, ScreenStyle::TALL},  // exactly 1.8
        {1080, 1943, ScreenStyle::NORMAL},  {720, 1280, ScreenStyle::NORMAL},
        {1440, 3200, ScreenStyle::TALL},    {1920, 1080, ScreenStyle::NORMAL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UIHelper::GetScreenStyle(c.w, c.h), c.style) << c.w << "x" << c.h;
        Harness h(Size(c.w, c.h));
        EXPECT_EQ(UIHelper::GetScreenStyle(), c.style) << c.w << "x" << c.h;
    }
    EXPECT_FLOAT_EQ(UIHelper::GetMarginIPhoneX(), 74.88f);
}

// The launch hook's design sizes; the anchors then place a node at y = 1000 of a 1280-high layout.
TEST(UIHelper, AnchorsOnTheLaunchDesignSizes) {
    // For 1080x2160 the design is 160 higher than 1280: TOP leaves 1000, CENTER takes off 80 and
    // BOTTOM 160. The notched frame adds the 74.88 margin: TOP gives 925.12 and BOTTOM 1000 - 279
    // + 74.88 = 795.88.
    struct Case {
        float w, h;
        Size design;
        float top, center, bottom;
    } cases[] = {
        {1080, 1920, Size(720, 1280), 1000, 1000, 1000},
        {1080, 2160, Size(720, 1440), 1000, 920, 840},
        {1080, 1944, Size(720, 1296), 1000, 992, 984},
        {1125, 2436, Size(720, 1559), 1000 - 74.88f, 1000 + 640 - 1559 / 2.f, 1000 + 1280 - 1559 + 74.88f},
    };
    for (const Case& c : cases) {
        Size design = AppDelegate::designSizeFor(c.w, c.h);
        EXPECT_FLOAT_EQ(design.width, c.design.width) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(design.height, c.design.height) << c.w << "x" << c.h;
        Harness h(Size(c.w, c.h), design);
        EXPECT_FLOAT_EQ(h.director()->getVisibleSize().height, c.design.height);
        float expected[] = {c.top, c.center, c.bottom};
        ScreenAnchor anchors[] = {ScreenAnchor::TOP, ScreenAnchor::CENTER, ScreenAnchor::BOTTOM};
        for (int i = 0; i < 3; ++i) {
            engine::Node* n = engine::Node::create();
            n->setPosition(engine::Vec2(33, 1000));
            UIHelper::SetAnchor(n, anchors[i]);
            EXPECT_NEAR(n->getPositionY(), expected[i], 1e-3) << c.w << "x" << c.h << " anchor " << i;
            EXPECT_FLOAT_EQ(n->getPosition().x, 33);
        }
        // These numbers must leave y alone even on the frames where CENTER and BOTTOM move it.
        for (int other : {0, 4, -1}) {
            engine::Node* n = engine::Node::create();
            n->setPosition(engine::Vec2(0, 1000));
            UIHelper::SetAnchor(n, static_cast<ScreenAnchor>(other));
            EXPECT_FLOAT_EQ(n->getPositionY(), 1000);
        }
    }
}

// There is nothing to compare; the test passes if the call returns.
TEST(UIHelper, NullNodeIsIgnored) {
    Harness h;
    UIHelper::SetAnchor(nullptr, ScreenAnchor::TOP);
}
