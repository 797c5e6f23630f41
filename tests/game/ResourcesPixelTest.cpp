// A small scene drawn offscreen (a sheet sprite, a nine-slice panel, a label, the blur and invert
// programs) compared with a stored reference picture. With PULO_UPDATE_REFERENCE=1 the reference is
// written instead; the latest frame is always saved next to the build for a look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Classes/MyResources.h"
#include "Classes/SpriteBlur.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "tests/support/Harness.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

const int kSize = 160;
const std::string kReference = PULO_SOURCE_DIR "/tests/fixtures/resources/pixel_scene.png";
const std::string kActual = PULO_BINARY_DIR "/pixel_scene_actual.png";

// A 16x16 picture of four coloured squares with a hard edge, so blur and inversion both show.
Texture2D* makeQuadrants() {
    std::vector<unsigned char> px(16 * 16 * 4);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            unsigned char* p = &px[(y * 16 + x) * 4];
            bool right = x >= 8, bottom = y >= 8;
            p[0] = right ? 230 : 20;
            p[1] = bottom ? 200 : 40;
            p[2] = (right != bottom) ? 220 : 30;
            p[3] = 255;
        }
    }
    auto* texture = new Texture2D();
    texture->initWithRGBAData(px.data(), 16, 16);
    texture->autorelease();
    return texture;
}

Scene* buildScene() {
    MyResources* res = MyResources::getInstance();
    auto* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(250, 246, 236, 255), kSize, kSize));

    Scale9Sprite* panel = res->createScale9Sprite("button_green.png", Size(140, 44));
    panel->setPosition(Vec2(80, 130));
    scene->addChild(panel);

    Label* label = Label::createWithTTF(res->getFont(24), "Pulo 15");
    label->setTextColor(Color4B(255, 255, 255, 255));
    label->setPosition(Vec2(80, 130));
    scene->addChild(label);

    Sprite* check = Sprite::createWithSpriteFrameName("check.png");
    check->setPosition(Vec2(40, 75));
    scene->addChild(check);

    Texture2D* quadrants = makeQuadrants();
    Sprite* plain = Sprite::createWithTexture(quadrants);
    plain->setScale(2.f);
    plain->setPosition(Vec2(120, 75));
    scene->addChild(plain);

    Sprite* inverted = Sprite::createWithTexture(quadrants);
    inverted->setGLProgram(res->getInvertShader());
    inverted->setScale(2.f);
    inverted->setPosition(Vec2(40, 25));
    scene->addChild(inverted);

    SpriteBlur* blurred = SpriteBlur::createWithTexture(quadrants);
    blurred->setBlurSize(4.f);
    blurred->setBlurSampleNum(4.f);
    blurred->setScale(2.f);
    blurred->setPosition(Vec2(120, 25));
    scene->addChild(blurred);
    return scene;
}

TEST(ResourcesPixel, TheSceneMatchesTheReference) {
    testing_support::OffscreenGL gl(kSize, kSize);
    PULO_REQUIRE_GL(gl);
    testing_support::TempDir dir;
    test::Harness harness(Size(kSize, kSize), Size(kSize, kSize));
    ASSERT_TRUE(harness.runScene(buildScene()));
    MyResources* res = MyResources::getInstance();
    ASSERT_FALSE(res->isBlurShaderDefault());
    ASSERT_FALSE(res->isInvertShaderDefault());
    harness.step(2);

    std::vector<unsigned char> frame;
    int w = 0, h = 0;
    ASSERT_TRUE(testing_support::readFrame(frame, w, h));
    ASSERT_EQ(kSize, w);
    ASSERT_EQ(kSize, h);
    Image actual;
    ASSERT_TRUE(actual.initWithRawData(frame.data(), frame.size(), w, h, 8));
    actual.saveToFile(kActual);

    const char* update = std::getenv("PULO_UPDATE_REFERENCE");
    if (update && std::string(update) == "1") {
        ASSERT_TRUE(actual.saveToFile(kReference));
        GTEST_SKIP() << "reference written to " << kReference;
    }

    Image reference;
    ASSERT_TRUE(reference.initWithImageFile(kReference)) << kReference;
    ASSERT_EQ(w, reference.getWidth());
    ASSERT_EQ(h, reference.getHeight());
    ASSERT_TRUE(reference.hasAlpha());
    const unsigned char* ref = reference.getData();

    // Drivers may round differently and place glyph edges a little apart: a small mean error and
    // few clearly different pixels pass, a missing or misplaced element does not.
    long total = 0;
    int differing = 0;
    for (int i = 0; i < w * h; ++i) {
        int worst = 0;
        for (int c = 0; c < 4; ++c) {
            int d = std::abs(int(frame[i * 4 + c]) - int(ref[i * 4 + c]));
            total += d;
            worst = std::max(worst, d);
        }
        if (worst > 40) ++differing;
    }
    const double mean = double(total) / (w * h * 4);
    EXPECT_LT(mean, 1.5) << "see " << kActual;
    EXPECT_LT(differing, w * h / 200) << "see " << kActual;
}

}  // namespace
