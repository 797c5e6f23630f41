// The settings dialog drawn in a real offscreen GL context in each language: both pages show
// their row texts in the text colour on the body panel, and the on and off buttons apart. The
// frames are saved as pictures under the build tree's "pictures" folder (or $PULO_PICTURES_DIR).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Classes/DetailedSettingsPopup.h"
#include "Classes/MyResources.h"
#include "Classes/SettingsPopup.h"
#include "Classes/UserData.h"
#include "engine/Director.h"
#include "engine/GLViewOffscreen.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "tests/support/Harness.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

// The frame has the size of the design resolution set in SetUp, so a node's world position can be
// used directly as a pixel position.
constexpr int kFrameWidth = 720;
constexpr int kFrameHeight = 1280;

// Alpha is left out, since the checks compare visible colours only.
struct Px {
    int r, g, b;
};

std::string picturesDir() {
    const char* env = std::getenv("PULO_PICTURES_DIR");
    // An empty variable counts as unset and falls back to the build tree.
    std::string dir = env && *env ? env : std::string(PULO_BINARY_DIR) + "/../pictures";
    std::filesystem::create_directories(dir);
    return dir;
}

class SettingsPopupPixels : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        view = OffscreenGLView::create("Pulo", kFrameWidth, kFrameHeight);
        // A skip here leaves out the test body, but TearDown still runs, which is why it checks
        // view.
        if (!view) GTEST_SKIP() << "no EGL device on this machine";
        view->setDesignResolutionSize(720, 1280, GLView::ResolutionPolicy::FIXED_HEIGHT);
        harness.director()->setOpenGLView(view);
        // Drops settings held from earlier tests; the language is set last, on the new instance.
        UserData::destroyInstance();
        MyResources::getInstance();
        UserData::getInstance()->setLang(GetParam());
    }
    void TearDown() override {
        if (view) UserData::getInstance()->setLang("");
    }
    std::vector<unsigned char> frame() {
        std::vector<unsigned char> rgba;
        view->readPixels(rgba);
        return rgba;
    }
    static Px at(const std::vector<unsigned char>& rgba, const Vec2& p) {
        const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
        // World y grows upwards while the picture's rows start at the top, so y is flipped: y = 0
        // is row 1279 and y = 1279 is row 0. The point must lie inside the frame.
        const unsigned char* q = &rgba[((kFrameHeight - 1 - y) * kFrameWidth + x) * 4];
        return {q[0], q[1], q[2]};
    }
    // Sum of the three channel differences, from 0 for equal colours to 765 for black against
    // white.
    static int distance(const Px& a, const Px& b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    }
    // Pixels of the row label's box (200 x 56 around its centre) near the text colour.
    static int textPixels(const std::vector<unsigned char>& rgba, const Vec2& centre) {
        // The tolerance of 60 below also accepts glyph edge pixels that are slightly blended with
        // the panel.
        const Px text{65, 91, 114};
        int n = 0;
        for (int dy = -28; dy < 28; ++dy)
            for (int dx = -100; dx < 100; ++dx)
                if (distance(at(rgba, centre + Vec2(dx, dy)), text) < 60) ++n;
        return n;
    }
    // Every row label of a page's body: its place on the screen.
    static std::vector<Vec2> labelCentres(Node* body) {
        // Only direct children that are labels count. Their positions are relative to the body, so
        // the body converts them.
        std::vector<Vec2> out;
        for (Node* child : body->getChildren())
            if (dynamic_cast<Label*>(child)) out.push_back(body->convertToWorldSpace(child->getPosition()));
        return out;
    }
    static Vec2 centreOf(Node* n) {
        const Size s = n->getContentSize();
        return n->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
    }
    void expectRowsDrawn(const std::vector<unsigned char>& rgba, Node* body, std::size_t rows) {
        const std::vector<Vec2> labels = labelCentres(body);
        // Without the right number of rows the loop could pass by checking too few, or none.
        ASSERT_EQ(rows, labels.size());
        for (std::size_t i = 0; i < labels.size(); ++i)
            EXPECT_GT(textPixels(rgba, labels[i]), 80) << "row " << i << " shows its text";
    }

    testing_support::TempDir dir;
    test::Harness harness{Size(kFrameWidth, kFrameHeight)};
    OffscreenGLView* view = nullptr;
};

TEST_P(SettingsPopupPixels, BothPagesShowTheirRows) {
    const std::string lang = GetParam();
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(37, 41, 50, 255)));
    ASSERT_TRUE(harness.runScene(scene));
    // The two switches are set to opposite values so that one frame shows both button states.
    UserData::getInstance()->setBgm(false);
    UserData::getInstance()->setSfx(true);

    SettingsPopup* popup = SettingsPopup::create(SettingsPopup::Mode::IN_GAME);
    ASSERT_NE(nullptr, popup);
    popup->show(nullptr);
    // Enough frames for the show animation to end, since the checks need nodes at their final
    // places.
    harness.step(30);
    const std::vector<unsigned char> settings = frame();
    EXPECT_TRUE(testing_support::saveFrame(picturesDir() + "/settings_" + lang + ".png"));
    // Five switches and the reset row, which the in-game mode adds.
    expectRowsDrawn(settings, popup->getCustomNode(), 6);
    // "bgm" is off, "sfx" on: the two buttons are told apart by colour.
    const Px off = at(settings, centreOf(popup->getToggle("bgm")) + Vec2(-70, 0));
    // Taken at the same offset from the centre as the off sample, so a difference comes from the
    // state and not from the place.
    const Px on = at(settings, centreOf(popup->getToggle("sfx")) + Vec2(-70, 0));
    EXPECT_GT(distance(on, off), 60);
    // The arrow to the detailed page, right of the dialog.
    const Vec2 arrow = centreOf(popup->getNextButton());
    // A point 120 above the arrow serves as the background colour. Pixels in the 40 x 60 box that
    // differ strongly from it count as arrow.
    const Px beside = at(settings, arrow + Vec2(0, 120));
    int arrowPixels = 0;
    for (int dy = -30; dy < 30; ++dy)
        for (int dx = -20; dx < 20; ++dx)
            arrowPixels += distance(at(settings, arrow + Vec2(dx, dy)), beside) > 200;
    EXPECT_GT(arrowPixels, 100);

    popup->goDetailedSettings(nullptr);
    harness.step(30);
    const std::vector<unsigned char> detailed = frame();
    EXPECT_TRUE(testing_support::saveFrame(picturesDir() + "/settings_detailed_" + lang + ".png"));
    ASSERT_NE(nullptr, popup->getDetailedPopup());
    // The detailed page has seven rows of its own.
    expectRowsDrawn(detailed, popup->getDetailedPopup()->getCustomNode(), 7);
    // Closed and stepped before teardown, so the dialog is not left open for the next language.
    popup->hide(false, true);
    harness.step(5);
}

INSTANTIATE_TEST_SUITE_P(Languages, SettingsPopupPixels, ::testing::Values("en", "ko", "ja"));

}  // namespace
