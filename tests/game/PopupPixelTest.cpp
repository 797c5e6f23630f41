// A text popup over a drawn screen in a real offscreen GL context: the background is the screen,
// shrunk, blurred and scaled back up, and the block is drawn over it.
// Also the rules overlay's pictures: their filled cells dark among light empty ones, as on a board.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Classes/HelpOverlay.h"
#include "Classes/LoadingOverlay.h"
#include "Classes/MyResources.h"
#include "Classes/Popup.h"
#include "engine/Director.h"
#include "engine/GLViewOffscreen.h"
#include "engine/Layer.h"
#include "engine/PageView.h"
#include "engine/Scene.h"
#include "tests/support/Harness.h"
#include "tests/support/PixelCompare.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

constexpr int kFrameWidth = 360;  // frame pixels: the 720 x 1280 design at half scale
constexpr int kFrameHeight = 640;

struct Px {
    int r, g, b;
};

// Counts how often the scene draws it.
class DrawCounter : public Node {
public:
    static DrawCounter* create() { return createWith<DrawCounter>(); }
    void draw(Renderer*, const Mat4&, uint32_t) override { ++draws; }
    int draws = 0;
};

class PopupPixels : public ::testing::Test {
protected:
    void SetUp() override {
        view = OffscreenGLView::create("Pulo", kFrameWidth, kFrameHeight);
        if (!view) GTEST_SKIP() << "no EGL device on this machine";
        view->setDesignResolutionSize(720, 1280, GLView::ResolutionPolicy::FIXED_HEIGHT);
        harness.director()->setOpenGLView(view);
        MyResources::getInstance();
    }
    std::vector<unsigned char> frame() {
        std::vector<unsigned char> rgba;
        view->readPixels(rgba);
        return rgba;
    }
    // Frame pixel (x, y) from the bottom-left.
    static Px at(const std::vector<unsigned char>& rgba, int x, int y) {
        const unsigned char* p = &rgba[((kFrameHeight - 1 - y) * kFrameWidth + x) * 4];
        return {p[0], p[1], p[2]};
    }
    // The largest step between neighbours along a row, per channel.
    static int sharpestStep(const std::vector<unsigned char>& rgba, int y, int x0, int x1) {
        int best = 0;
        for (int x = x0; x < x1; ++x) {
            const Px a = at(rgba, x, y), b = at(rgba, x + 1, y);
            best = std::max({best, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        }
        return best;
    }

    testing_support::TempDir dir;
    test::Harness harness;
    OffscreenGLView* view = nullptr;
};

TEST_F(PopupPixels, TextPopupOverTheBlurredScreen) {
    // A screen of hard-edged bars: dark blue ground, white bars 80 wide.
    Scene* scene = Scene::create();
    LayerColor* screen = LayerColor::create(Color4B(20, 40, 120, 255));
    scene->addChild(screen);
    for (int i = 0; i < 5; ++i) {
        LayerColor* bar = LayerColor::create(Color4B(255, 255, 255, 255), 80, 1280);
        bar->setPosition(40.f + i * 160.f, 0.f);
        screen->addChild(bar);
    }
    ASSERT_TRUE(harness.runScene(scene));
    const std::vector<unsigned char> before = frame();
    // The screen itself: sharp full-contrast edges.
    EXPECT_GE(sharpestStep(before, 600, 0, kFrameWidth - 1), 200);

    Popup* p =
        Popup::createWithText("The background is the screen, blurred.", "Popup", PopupButtons::OK_CANCEL);
    ASSERT_NE(p, nullptr);
    p->show(nullptr);
    harness.step(30);
    ASSERT_FALSE(p->isAnimating());
    const std::vector<unsigned char> after = frame();

    // Above the block (design y 1100 and up): only the background. No hard edges are left, the
    // bars still show as a soft brighter and darker wave, and the average colour stays the screen's.
    for (int y : {560, 600, 630}) {
        SCOPED_TRACE(y);
        EXPECT_LE(sharpestStep(after, y, 0, kFrameWidth - 1), 40);
        int lo = 255, hi = 0;
        long sumR = 0, sumB = 0;
        for (int x = 0; x < kFrameWidth; ++x) {
            const Px px = at(after, x, y);
            lo = std::min(lo, px.r);
            hi = std::max(hi, px.r);
            sumR += px.r;
            sumB += px.b;
        }
        EXPECT_GE(hi - lo, 20) << "the bars are gone altogether";
        EXPECT_LE(hi - lo, 200) << "the bars are not blurred";
        long screenR = 0, screenB = 0;
        for (int x = 0; x < kFrameWidth; ++x) {
            screenR += at(before, x, y).r;
            screenB += at(before, x, y).b;
        }
        EXPECT_NEAR(double(sumR) / kFrameWidth, double(screenR) / kFrameWidth, 30.0);
        EXPECT_NEAR(double(sumB) / kFrameWidth, double(screenB) / kFrameWidth, 30.0);
    }
    // The body panel is drawn at the screen's centre over the background (design (360, 630)),
    // not the bars and not the background.
    const Px panel = at(after, 180, 315);
    const Px bg = at(after, 180, 600);
    EXPECT_GT(std::abs(panel.r - bg.r) + std::abs(panel.g - bg.g) + std::abs(panel.b - bg.b), 30);

    std::string message;
    EXPECT_TRUE(testing_support::matchesReference(
        after, kFrameWidth, kFrameHeight,
        std::string(PULO_SOURCE_DIR) + "/tests/fixtures/popups/text_popup_over_screen.png", 8,
        kFrameWidth * kFrameHeight / 200, message))
        << message;
}

// While the blurred picture is fully up it hides the whole screen, so the screen is not drawn;
// it is again as soon as the background starts to fade out. A see-through background (the busy
// overlay's dim) hides nothing.
TEST_F(PopupPixels, TheScreenUnderAFullyShownBackgroundIsNotDrawn) {
    Scene* scene = Scene::create();
    LayerColor* screen = LayerColor::create(Color4B(20, 40, 120, 255));
    scene->addChild(screen);
    DrawCounter* counter = DrawCounter::create();
    screen->addChild(counter);
    ASSERT_TRUE(harness.runScene(scene));
    Popup* p = Popup::createWithText("Covered", "Popup", PopupButtons::OK);
    ASSERT_NE(p, nullptr);
    p->show(nullptr);
    harness.step(30);
    ASSERT_FALSE(p->isAnimating());
    EXPECT_TRUE(p->coversScreen());
    const std::vector<unsigned char> shown = frame();
    const int drawsWhenShown = counter->draws;
    harness.step(5);
    EXPECT_EQ(counter->draws, drawsWhenShown);
    // The picture is the same whether the screen beneath is drawn or not.
    harness.step(1);
    EXPECT_EQ(frame(), shown);

    ASSERT_TRUE(p->hide(true, false));
    EXPECT_FALSE(p->coversScreen());
    harness.step(2);
    EXPECT_GT(counter->draws, drawsWhenShown);
    harness.step(30);

    LoadingOverlay* overlay = LoadingOverlay::create(false);
    ASSERT_NE(overlay, nullptr);
    overlay->show(nullptr);
    harness.step(30);
    EXPECT_FALSE(overlay->coversScreen());
    const int drawsUnderOverlay = counter->draws;
    harness.step(2);
    EXPECT_GT(counter->draws, drawsUnderOverlay);
}

}  // namespace

namespace {

bool dark(const Px& p) {
    return p.r < 90 && p.g < 90 && p.b < 100;
}
bool light(const Px& p) {
    return p.r > 200 && p.g > 200 && p.b > 190;
}

// The screen pixel under point (x, y) of a rules picture (480 x 400, y down, as it is drawn), the
// picture centred at (360, 880) of the 720 x 1280 design.
Px rulesPictureAt(const std::vector<unsigned char>& rgba, float x, float y) {
    const int fx = static_cast<int>((360 - 240 + x) * kFrameWidth / 720.f);
    const int fy = static_cast<int>((880 + 200 - y) * kFrameHeight / 1280.f);
    const unsigned char* p = &rgba[((kFrameHeight - 1 - fy) * kFrameWidth + fx) * 4];
    return {p[0], p[1], p[2]};
}

}  // namespace

// Filled cells stand dark among light empty cells, as on a board: page 2's arrow ends under the
// block of three filled cells it explains, and page 4's heart sits inside a ring of empty cells.
TEST_F(PopupPixels, TheRulesPicturesShowFilledCellsAsTheBoardDoes) {
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(28, 33, 39, 255)));
    ASSERT_TRUE(harness.runScene(scene));
    HelpOverlay* overlay = HelpOverlay::create();
    ASSERT_NE(nullptr, overlay);
    overlay->show(nullptr);
    harness.step(30);
    auto* pages = dynamic_cast<PageView*>(overlay->getPageView());
    ASSERT_NE(nullptr, pages);
    auto show = [&](int page) {
        pages->scrollToPage(page, 0.f);
        harness.step(5);
        std::vector<unsigned char> rgba;
        EXPECT_TRUE(view->readPixels(rgba));
        return rgba;
    };

    // Page 2: a row of six, the first three filled; the arrow's head just under the second.
    std::vector<unsigned char> page2 = show(1);
    for (int c = 0; c < 6; ++c) {
        const Px cell = rulesPictureAt(page2, 80 + c * 58 + 28, 178);
        EXPECT_TRUE(c < 3 ? dark(cell) : light(cell)) << "cell " << c;
    }
    const Px head = rulesPictureAt(page2, 164, 226);
    EXPECT_TRUE(head.r > 200 && head.g > 80 && head.g < 160 && head.b < 120) << "the arrow's head";

    // Page 4: 9 x 8 cells of 32 with a gap of 2; every cell of the outer ring empty, the heart's
    // middle filled.
    std::vector<unsigned char> page4 = show(3);
    auto cell = [&](int r, int c) { return rulesPictureAt(page4, 87 + c * 34 + 16, 60 + r * 34 + 16); };
    for (int c = 0; c < 9; ++c) {
        EXPECT_TRUE(light(cell(0, c))) << "top " << c;
        EXPECT_TRUE(light(cell(7, c))) << "bottom " << c;
    }
    for (int r = 0; r < 8; ++r) {
        EXPECT_TRUE(light(cell(r, 0))) << "left " << r;
        EXPECT_TRUE(light(cell(r, 8))) << "right " << r;
    }
    for (int c = 1; c < 8; ++c) EXPECT_TRUE(dark(cell(3, c))) << "heart " << c;
}
