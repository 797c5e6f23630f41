#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/GLProgram.h"
#include "engine/GLProgramCache.h"
#include "engine/GLViewOffscreen.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/RenderTexture.h"
#include "engine/RendererGL.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Image.h"
#include "engine/base/SheetPixels.h"
#include "tests/support/PixelCompare.h"
#include "tests/support/TempDir.h"

namespace {

using namespace engine;

struct Px {
    int r, g, b, a;
};

// 8x8: red top-left, green top-right, blue bottom-left, half-transparent white bottom-right.
Texture2D* quadrantTexture() {
    std::vector<unsigned char> px(8 * 8 * 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            unsigned char* p = &px[(y * 8 + x) * 4];
            bool right = x >= 4, bottom = y >= 4;
            Px c = !bottom ? (right ? Px{0, 255, 0, 255} : Px{255, 0, 0, 255})
                           : (right ? Px{255, 255, 255, 128} : Px{0, 0, 255, 255});
            p[0] = static_cast<unsigned char>(c.r);
            p[1] = static_cast<unsigned char>(c.g);
            p[2] = static_cast<unsigned char>(c.b);
            p[3] = static_cast<unsigned char>(c.a);
        }
    auto* t = new Texture2D();
    t->initWithRGBAData(px.data(), 8, 8);
    t->setAliasTexParameters();
    t->autorelease();
    return t;
}

// 9x9 panel: a 3-pixel dark border around an orange centre.
Texture2D* panelTexture() {
    std::vector<unsigned char> px(9 * 9 * 4);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            unsigned char* p = &px[(y * 9 + x) * 4];
            bool border = x < 3 || x >= 6 || y < 3 || y >= 6;
            p[0] = border ? 20 : 250;
            p[1] = border ? 20 : 150;
            p[2] = border ? 20 : 30;
            p[3] = 255;
        }
    auto* t = new Texture2D();
    t->initWithRGBAData(px.data(), 9, 9);
    t->setAliasTexParameters();
    t->autorelease();
    return t;
}

// A director drawing into an offscreen view whose design units are pixels.
class OffscreenScene : public ::testing::Test {
protected:
    void SetUp() override {
        view = OffscreenGLView::create("Pulo", 64, 64);
        if (!view) GTEST_SKIP() << "no EGL device on this machine";
        Director::getInstance()->setOpenGLView(view);
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        Director::getInstance()->mainLoop(1.f / 60);
    }
    void TearDown() override { Director::destroyInstance(); }

    std::vector<unsigned char> frame() {
        Director::getInstance()->mainLoop(1.f / 60);
        std::vector<unsigned char> rgba;
        view->readPixels(rgba);
        return rgba;
    }
    // (x, y) from the bottom-left, as in design units.
    static Px at(const std::vector<unsigned char>& rgba, int x, int y, int w = 64, int h = 64) {
        const unsigned char* p = &rgba[((h - 1 - y) * w + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }

    testing_support::TempDir dir;
    OffscreenGLView* view = nullptr;
    Scene* scene = nullptr;
};

void expectPx(const Px& got, const Px& want, int tol = 2) {
    EXPECT_NEAR(got.r, want.r, tol);
    EXPECT_NEAR(got.g, want.g, tol);
    EXPECT_NEAR(got.b, want.b, tol);
}

TEST_F(OffscreenScene, SmallSceneMatchesTheReferencePicture) {
    scene->addChild(LayerColor::create(Color4B(40, 60, 90, 255)));
    Sprite* s = Sprite::createWithTexture(quadrantTexture());
    s->setScale(2.f);
    s->setPosition(Vec2(12, 50));
    scene->addChild(s);
    Sprite* tinted = Sprite::createWithTexture(quadrantTexture(), Rect(0, 0, 4, 4));  // the red quadrant
    tinted->setColor(Color3B(128, 255, 255));
    tinted->setOpacity(128);
    tinted->setFlippedX(true);
    tinted->setPosition(Vec2(34, 56));
    scene->addChild(tinted);
    LayerColor* glass = LayerColor::create(Color4B(255, 255, 0, 255), 20, 10);
    glass->setOpacity(128);
    glass->setPosition(Vec2(40, 38));
    scene->addChild(glass);
    SpriteFrameCache::getInstance()->addSpriteFrame(
        SpriteFrame::createWithTexture(panelTexture(), Rect(0, 0, 9, 9)), "panel.png");
    Scale9Sprite* panel = Scale9Sprite::createWithSpriteFrameName("panel.png", Rect(3, 3, 3, 3));
    ASSERT_NE(panel, nullptr);
    panel->setContentSize(Size(40, 20));
    panel->setPosition(Vec2(32, 14));
    scene->addChild(panel);

    std::vector<unsigned char> rgba = frame();
    ASSERT_EQ(rgba.size(), 64u * 64u * 4u);
    // A few pixels by hand, so a wrong reference cannot hide a wrong picture.
    expectPx(at(rgba, 1, 1), {40, 60, 90, 255});
    expectPx(at(rgba, 6, 56), {255, 0, 0, 255});       // the sprite's top-left quadrant
    expectPx(at(rgba, 18, 43), {148, 158, 173, 255});  // half-white over the background: 128 + c * 127 / 255
    expectPx(at(rgba, 50, 42), {148, 158, 45, 255});   // yellow at half opacity
    expectPx(at(rgba, 13, 5), {20, 20, 20, 255});      // the panel's border keeps 3 pixels
    expectPx(at(rgba, 14, 10), {20, 20, 20, 255});
    expectPx(at(rgba, 32, 14), {250, 150, 30, 255});  // its stretched centre
    expectPx(at(rgba, 34, 56), {84, 30, 45, 255});  // red x (128,255,255) at opacity 128 over the background

    std::string message;
    EXPECT_TRUE(testing_support::matchesReference(
        rgba, 64, 64, std::string(PULO_SOURCE_DIR) + "/tests/fixtures/render/scene.png", 3, 0, message))
        << message;
}

TEST_F(OffscreenScene, QuadsSharingTextureAndProgramAreOneDrawCall) {
    Texture2D* tex = quadrantTexture();
    for (int i = 0; i < 50; ++i) {
        Sprite* s = Sprite::createWithTexture(tex);
        s->setPosition(Vec2(static_cast<float>(i), 10));
        scene->addChild(s);
    }
    auto* renderer = static_cast<GLRenderer*>(Director::getInstance()->getRenderer());
    frame();
    EXPECT_EQ(renderer->getDrawCallCount(), 1u);
    // A colour layer in between splits the run into three.
    LayerColor* mid = LayerColor::create(Color4B(1, 2, 3, 255), 4, 4);
    scene->addChild(mid, 0);
    Sprite* last = Sprite::createWithTexture(tex);
    scene->addChild(last);
    frame();
    EXPECT_EQ(renderer->getDrawCallCount(), 3u);
}

// Labels on plates: the textures alternate in scene order, but pairs that do not overlap may be
// drawn out of that order, so every plate shares one call and every letter another. A quad lying
// over something queued since its batch keeps its place.
TEST_F(OffscreenScene, InterleavedTexturesBatchWhereTheyDoNotOverlap) {
    Texture2D* plates = panelTexture();
    Texture2D* letters = quadrantTexture();
    for (int i = 0; i < 4; ++i) {
        Sprite* plate = Sprite::createWithTexture(plates);
        plate->setPosition(Vec2(8.f + 16 * i, 32));
        scene->addChild(plate);
        Sprite* letter = Sprite::createWithTexture(letters, Rect(0, 0, 4, 4));  // red
        letter->setPosition(Vec2(8.f + 16 * i, 32));
        scene->addChild(letter);
    }
    auto* renderer = static_cast<GLRenderer*>(Director::getInstance()->getRenderer());
    std::vector<unsigned char> rgba = frame();
    EXPECT_EQ(renderer->getDrawCallCount(), 2u);
    for (int i = 0; i < 4; ++i) {
        expectPx(at(rgba, 8 + 16 * i, 32), {255, 0, 0, 255});   // the letter over its plate
        expectPx(at(rgba, 4 + 16 * i, 32), {20, 20, 20, 255});  // the plate's border beside it
    }

    // A plate over the last letter is drawn after it, in a call of its own.
    Sprite* cover = Sprite::createWithTexture(plates);
    cover->setPosition(Vec2(56, 32));
    scene->addChild(cover);
    rgba = frame();
    EXPECT_EQ(renderer->getDrawCallCount(), 3u);
    expectPx(at(rgba, 56, 32), {250, 150, 30, 255});
    expectPx(at(rgba, 40, 32), {255, 0, 0, 255});
}

// Clips its children to its own content rectangle.
class ClipNode : public Node {
public:
    static ClipNode* create(const Rect& rect) {
        auto* n = new ClipNode();
        n->init();
        n->setPosition(rect.origin);
        n->setContentSize(rect.size);
        n->autorelease();
        return n;
    }
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t flags) override {
        auto* r = static_cast<GLRenderer*>(renderer);
        Mat4 world = parentTransform * getNodeToParentTransform();
        Vec2 a = world.transformPoint(Vec2(0, 0)),
             b = world.transformPoint(Vec2(_contentSize.width, _contentSize.height));
        r->pushScissor(Rect(a.x, a.y, b.x - a.x, b.y - a.y));
        Node::visit(renderer, parentTransform, flags);
        r->popScissor();
    }
};

TEST_F(OffscreenScene, NestedScissorsIntersect) {
    ClipNode* outer = ClipNode::create(Rect(0, 0, 40, 40));
    ClipNode* inner = ClipNode::create(Rect(20, 20, 40, 40));  // in outer's space
    LayerColor* white = LayerColor::create(Color4B(255, 255, 255, 255), 64, 64);
    white->setPosition(Vec2(-20, -20));
    inner->addChild(white);
    outer->addChild(inner);
    scene->addChild(outer);
    // After the clipped group, drawing is unclipped again.
    LayerColor* after = LayerColor::create(Color4B(0, 255, 0, 255), 4, 4);
    after->setPosition(Vec2(60, 60));
    scene->addChild(after);

    std::vector<unsigned char> rgba = frame();
    expectPx(at(rgba, 25, 25), {255, 255, 255, 255});
    expectPx(at(rgba, 39, 39), {255, 255, 255, 255});
    expectPx(at(rgba, 41, 30), {0, 0, 0, 255});  // outside the outer rect
    expectPx(at(rgba, 10, 30), {0, 0, 0, 255});  // outside the inner rect
    expectPx(at(rgba, 62, 62), {0, 255, 0, 255});
}

TEST_F(OffscreenScene, RenderTextureMapsTheDesignAreaAndSavesInTheRenderPass) {
    LayerColor* red = LayerColor::create(Color4B(255, 0, 0, 255), 64, 32);  // the bottom half of the screen
    scene->addChild(red);
    red->retain();
    RenderTexture* rt = RenderTexture::create(32, 32);
    ASSERT_NE(rt, nullptr);
    rt->setKeepMatrix(true);
    // The whole 64x64 screen onto the lower-left 16x32 part of the texture.
    rt->setVirtualViewport(Vec2(0, 0), Rect(0, 0, 64, 64), Rect(0, 0, 16, 32));
    rt->beginWithClear(0, 0, 1, 1);
    rt->drawNode(red);
    rt->end();
    EXPECT_TRUE(rt->saveToFile("snap.png"));
    EXPECT_FALSE(FileUtils::getInstance()->isFileExist(dir.file("snap.png")));  // only queued
    // Nothing but the queue keeps the render texture and the layer now.
    red->removeFromParent();
    red->release();
    AutoreleasePool::getInstance()->clear();
    frame();

    Image saved;
    ASSERT_TRUE(saved.initWithImageFile(dir.file("snap.png")));
    ASSERT_EQ(saved.getWidth(), 32);
    std::vector<unsigned char> px(saved.getData(), saved.getData() + saved.getDataLen());
    expectPx(at(px, 4, 4, 32, 32), {255, 0, 0, 255});   // red: bottom half of the mapped area
    expectPx(at(px, 4, 20, 32, 32), {0, 0, 255, 255});  // the clear colour above it
    expectPx(at(px, 24, 4, 32, 32), {0, 0, 255, 255});  // right of the mapped area
}

TEST_F(OffscreenScene, SpriteOfARenderTextureShowsItUpright) {
    RenderTexture* rt = RenderTexture::create(16, 16);
    rt->retain();
    LayerColor* bottom = LayerColor::create(Color4B(255, 0, 0, 255), 16, 8);
    bottom->retain();
    rt->beginWithClear(0, 1, 0, 1);
    rt->drawNode(bottom);
    rt->end();
    frame();
    Sprite* s = Sprite::createWithTexture(rt->getSprite()->getTexture(), Rect(0, 0, 16, 16));
    s->setPosition(Vec2(8, 8));
    scene->addChild(s);
    std::vector<unsigned char> rgba = frame();
    expectPx(at(rgba, 8, 2), {255, 0, 0, 255});
    expectPx(at(rgba, 8, 13), {0, 255, 0, 255});
    // Placed itself in the scene, the render texture shows the same picture.
    rt->setPosition(Vec2(40, 40));
    scene->addChild(rt);
    rgba = frame();
    expectPx(at(rgba, 48, 42), {255, 0, 0, 255});
    expectPx(at(rgba, 48, 53), {0, 255, 0, 255});
    rt->release();
    bottom->release();
}

TEST_F(OffscreenScene, ContextLossReloadsProgramsAndTexturesBeforeTheForegroundEvent) {
    Sprite* s = Sprite::createWithTexture(quadrantTexture());
    s->setPosition(Vec2(32, 32));
    scene->addChild(s);
    expectPx(at(frame(), 29, 34), {255, 0, 0, 255});
    GLProgram* builtin =
        GLProgramCache::getInstance()->getGLProgram(GLProgram::kShaderNamePositionTextureColorNoMvp);
    bool builtinLiveInEvent = false;
    int events = 0;
    auto* listener = EventListenerCustom::create(Director::kEventComeToForeground, [&](EventCustom*) {
        ++events;
        builtinLiveInEvent = builtin->use();
    });
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, -1);
    // A screen paused its drawing before the surface went: the new one is still drawn once.
    Director::getInstance()->renderPaused = true;
    ASSERT_TRUE(view->recreateContext());
    EXPECT_FALSE(Director::getInstance()->isRenderPauseEffective());
    EXPECT_EQ(events, 1);
    EXPECT_TRUE(builtinLiveInEvent);
    EXPECT_FALSE(s->getTexture()->isUploaded());  // its object died with the old context
    std::vector<unsigned char> rgba = frame();
    expectPx(at(rgba, 29, 34), {255, 0, 0, 255});
    expectPx(at(rgba, 34, 29), {128, 128, 128, 255});  // half white over black
    EXPECT_TRUE(s->getTexture()->isUploaded());
    EXPECT_TRUE(Director::getInstance()->isRenderPauseEffective());  // drawn: paused again
    Director::getInstance()->renderPaused = false;
}

// The copies of uploaded pixels are not kept: a sheet file is read again and a font page is
// rebuilt from the glyph coverage when a new context needs them. Glyphs added to a page that is
// already on the GPU go up as rectangles of their own.
TEST_F(OffscreenScene, UploadedCopiesComeBackFromTheirSourcesAfterAContextLoss) {
    std::vector<unsigned char> green(4 * 4 * 4);
    for (std::size_t i = 0; i < green.size(); i += 4) green[i + 1] = green[i + 3] = 255;
    Image img;
    ASSERT_TRUE(img.initWithRawData(green.data(), green.size(), 4, 4, 8));
    ASSERT_TRUE(img.saveToFile(dir.file("sheet.png")));
    Sprite* sheet = Sprite::create(dir.file("sheet.png"));
    ASSERT_NE(sheet, nullptr);
    sheet->setPosition(Vec2(4, 60));
    scene->addChild(sheet);

    // Count of lit pixels in a 64-wide frame inside x in [x0, x1).
    auto lit = [](const std::vector<unsigned char>& rgba, int x0, int x1) {
        int n = 0;
        for (int y = 0; y < 56; ++y)
            for (int x = x0; x < x1; ++x) n += at(rgba, x, y).r > 128;
        return n;
    };
    TTFConfig config("fonts/GodoM.ttf", 28.f);
    Label* first = Label::createWithTTF(config, "I");
    ASSERT_NE(first, nullptr);
    first->setPosition(Vec2(16, 28));
    scene->addChild(first);
    std::vector<unsigned char> rgba = frame();
    expectPx(at(rgba, 4, 60), {0, 255, 0, 255});
    EXPECT_TRUE(sheet->getTexture()->getPixels().empty());
    ASSERT_GT(lit(rgba, 0, 32), 0);
    Texture2D* page = first->getLetter(0)->getTexture();
    EXPECT_EQ(page->getPixelFormat(), Texture2D::PixelFormat::A8);

    Label* second = Label::createWithTTF(config, "HW");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getLetter(0)->getTexture(), page);
    second->setPosition(Vec2(48, 28));
    scene->addChild(second);
    rgba = frame();
    const int firstLit = lit(rgba, 0, 32), secondLit = lit(rgba, 32, 64);
    EXPECT_GT(secondLit, firstLit);

    ASSERT_TRUE(view->recreateContext());
    rgba = frame();
    expectPx(at(rgba, 4, 60), {0, 255, 0, 255});
    EXPECT_EQ(lit(rgba, 0, 32), firstLit);
    EXPECT_EQ(lit(rgba, 32, 64), secondLit);
}

// A picture from a file is decoded at its first upload, from the bytes read when it was loaded:
// none waits decoded before it is drawn, and the file changed in between does not show.
TEST_F(OffscreenScene, AFilePictureIsDecodedAtItsFirstUploadFromTheBytesItWasLoadedFrom) {
    auto save = [this](unsigned char r, unsigned char g) {
        std::vector<unsigned char> px(4 * 4 * 4);
        for (std::size_t i = 0; i < px.size(); i += 4) {
            px[i] = r;
            px[i + 1] = g;
            px[i + 3] = 255;
        }
        Image img;
        return img.initWithRawData(px.data(), px.size(), 4, 4, 8) && img.saveToFile(dir.file("face.png"));
    };
    ASSERT_TRUE(save(255, 0));
    Sprite* face = Sprite::create(dir.file("face.png"));
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->getTexture()->getContentSize(), Size(4, 4));
    EXPECT_TRUE(face->getTexture()->getPixels().empty());
    ASSERT_TRUE(save(0, 255));
    face->setPosition(Vec2(4, 60));
    scene->addChild(face);
    std::vector<unsigned char> rgba = frame();
    expectPx(at(rgba, 4, 60), {255, 0, 0, 255});
    EXPECT_TRUE(face->getTexture()->getPixels().empty());
}

// A picture that lies wholly outside the screen is neither decoded nor uploaded; once any part of
// it comes into view it is drawn. One already on the GPU keeps drawing as before.
TEST_F(OffscreenScene, APictureOutsideTheScreenWaitsUntilItComesIntoView) {
    std::vector<unsigned char> px(4 * 4 * 4, 255);
    Image img;
    ASSERT_TRUE(img.initWithRawData(px.data(), px.size(), 4, 4, 8));
    ASSERT_TRUE(img.saveToFile(dir.file("far.png")));
    Sprite* far = Sprite::create(dir.file("far.png"));
    ASSERT_NE(far, nullptr);
    far->setScale(4);                    // 16 x 16
    far->setPosition(Vec2(64 + 9, 32));  // just beyond the right edge
    scene->addChild(far);
    frame();
    EXPECT_FALSE(far->getTexture()->isUploaded());
    far->setPosition(Vec2(64 + 7, 32));  // one column in
    const std::vector<unsigned char> rgba = frame();
    EXPECT_TRUE(far->getTexture()->isUploaded());
    expectPx(at(rgba, 63, 32), {255, 255, 255, 255});
    far->setPosition(Vec2(-20, 32));  // out again: it stays on the GPU
    frame();
    EXPECT_TRUE(far->getTexture()->isUploaded());
}

// A sheet's pixels are decoded on a worker while the screen is built: its first frame shows them
// (premultiplied), and so does the frame after a context loss, which reads the file again.
TEST_F(OffscreenScene, ASheetDecodedInTheBackgroundShowsBeforeAndAfterAContextLoss) {
    std::vector<unsigned char> px(8 * 4 * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        const bool left = (i / 4) % 8 < 4;
        px[i + 0] = left ? 255 : 0;
        px[i + 2] = left ? 0 : 255;
        px[i + 3] = left ? 255 : 128;  // the right half at half coverage
    }
    Image img;
    ASSERT_TRUE(img.initWithRawData(px.data(), px.size(), 8, 4, 8));
    ASSERT_TRUE(img.saveToFile(dir.file("bg.png")));
    std::ofstream(dir.file("bg.plist"))
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>frames</key><dict>"
        << "<key>whole.png</key><dict><key>frame</key><string>{{0,0},{8,4}}</string><key>offset</key>"
        << "<string>{0,0}</string><key>rotated</key><false/><key>sourceSize</key><string>{8,4}</string></"
           "dict>"
        << "</dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key>"
        << "<string>bg.png</string></dict></dict></plist>";
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(dir.file("bg.plist"));
    Sprite* s = Sprite::createWithSpriteFrameName("whole.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getTexture()->getPixelsWide(), 8);  // known from the header before the decode ends
    s->setScale(4);
    s->setPosition(Vec2(32, 32));
    scene->addChild(s);
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<unsigned char> rgba = frame();
        expectPx(at(rgba, 22, 32), {255, 0, 0, 255});
        expectPx(at(rgba, 42, 32), {0, 0, 128, 255});  // half blue over black
        EXPECT_TRUE(s->getTexture()->getPixels().empty());
        if (pass == 0) {
            ASSERT_TRUE(view->recreateContext());
        }
    }
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(dir.file("bg.plist"));
}

// The packer's fast-loading form is used only when it was made from the very PNG being loaded, also
// after a context loss; a form of other bytes or a damaged one leaves the PNG to be decoded.
TEST_F(OffscreenScene, ASheetTakesItsFastFormOnlyWhenItWasMadeFromThatPng) {
    const std::vector<unsigned char> red = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    // Green where the PNG is red: what the screen shows tells which one was loaded.
    const std::vector<unsigned char> green = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    enum class Form { OF_THIS_PNG, OF_ANOTHER_PNG, DAMAGED };
    const struct {
        const char* name;
        Form form;
        Px shown;
    } cases[] = {
        {"own", Form::OF_THIS_PNG, {0, 255, 0, 255}},
        {"other", Form::OF_ANOTHER_PNG, {255, 0, 0, 255}},
        {"damaged", Form::DAMAGED, {255, 0, 0, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string png = dir.file(std::string(c.name) + ".png");
        Image img;
        ASSERT_TRUE(img.initWithRawData(red.data(), red.size(), 2, 2, 8));
        ASSERT_TRUE(img.saveToFile(png));
        Data bytes = FileUtils::getInstance()->getDataFromFile(png);
        if (c.form == Form::OF_ANOTHER_PNG) bytes.push_back(0);
        const std::string form = SheetPixels::pathFor(png);
        ASSERT_TRUE(SheetPixels::write(form, green.data(), 2, 2, bytes.data(), bytes.size()));
        if (c.form == Form::DAMAGED) std::filesystem::resize_file(form, std::filesystem::file_size(form) - 3);
        const std::string plist = dir.file(std::string(c.name) + ".plist");
        std::ofstream(plist) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                             << "<key>frames</key><dict><key>" << c.name << "</key><dict><key>frame</key>"
                             << "<string>{{0,0},{2,2}}</string></dict></dict><key>metadata</key><dict>"
                             << "<key>textureFileName</key><string>" << c.name
                             << ".png</string></dict></dict></plist>";
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist);
        Sprite* s = Sprite::createWithSpriteFrameName(c.name);
        ASSERT_NE(s, nullptr);
        s->setScale(8);
        s->setPosition(Vec2(32, 32));
        scene->addChild(s);
        expectPx(at(frame(), 32, 32), c.shown);
        // A new context reads the same pixels again.
        ASSERT_TRUE(view->recreateContext());
        expectPx(at(frame(), 32, 32), c.shown);
        s->removeFromParent();
        SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(plist);
    }
}

TEST(RecordingRenderer, LogsWhatEachRenderTextureGot) {
    auto* rec = new RecordingRenderer();
    Director::getInstance()->setRenderer(rec);
    Director::getInstance()->setOpenGLView(GLView::create("Pulo"));
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    Director::getInstance()->mainLoop(1.f / 60);

    Sprite* a = Sprite::createWithTexture(quadrantTexture());
    LayerColor* b = LayerColor::create(Color4B(9, 9, 9, 255), 5, 5);
    LayerColor* notDrawn = LayerColor::create(Color4B(9, 9, 9, 255), 5, 5);
    scene->addChild(a);
    scene->addChild(b);
    scene->addChild(notDrawn);
    rec->clearRecord();

    RenderTexture* rt = RenderTexture::create(128, 128);
    rt->beginWithClear(0.25f, 0.5f, 0.75f, 1.f);
    rt->drawNode(a);
    rt->drawNode(b);
    rt->end();
    bool ran = false;
    CustomCommand cmd;
    cmd.init(0);
    cmd.func = [&ran] { ran = true; };
    Director::getInstance()->getRenderer()->addCommand(&cmd);
    Director::getInstance()->mainLoop(1.f / 60);

    EXPECT_TRUE(ran);
    auto targets = rec->targetsOf(rt);
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_TRUE(targets[0]->cleared);
    EXPECT_EQ(targets[0]->clearColor, Color4F(0.25f, 0.5f, 0.75f, 1.f));
    EXPECT_EQ(targets[0]->drawnNodes, (std::vector<const Node*>{a, b}));
    ASSERT_EQ(targets[0]->commands.size(), 2u);  // different textures: two batches
    // The screen got the custom command after the render texture, then the scene.
    const auto& screen = rec->getTargets().front();
    EXPECT_EQ(screen.renderTexture, nullptr);
    ASSERT_FALSE(screen.commands.empty());
    EXPECT_EQ(screen.commands.front(), "custom");
    EXPECT_EQ(screen.drawnNodes, (std::vector<const Node*>{a, b, notDrawn}));
    Director::destroyInstance();
}

// The popup's snapshot: the design area onto (0, 0, W / H x 128, 128), a width that is rarely a
// whole number of pixels (a 1125 x 2436 screen gives 59.1). The design area must end exactly there.
TEST(RenderTextureMapping, TheDesignAreaLandsOnTheFractionalViewport) {
    struct Case {
        Rect design;
        Rect pixels;
    };
    const Case cases[] = {
        {Rect(0, 0, 720, 1559.04f), Rect(0, 0, 720 / 1559.04f * 128, 128)},
        {Rect(0, 0, 720, 1280), Rect(0, 0, 72, 128)},
        {Rect(0, 0, 100, 50), Rect(2.5f, 0.25f, 40.5f, 20.25f)},
    };
    for (const Case& c : cases) {
        RenderTexture* rt = RenderTexture::create(128, 128);
        ASSERT_NE(rt, nullptr);
        rt->setKeepMatrix(true);
        rt->setVirtualViewport(Vec2::kZero, c.design, c.pixels);
        Mat4 projection;
        int viewport[4];
        rt->targetMapping(projection, viewport);
        auto toPixels = [&](float x, float y) {
            float ndc[3];
            projection.transformPoint(x, y, 0, ndc);
            return Vec2(viewport[0] + (ndc[0] + 1) / 2 * viewport[2],
                        viewport[1] + (ndc[1] + 1) / 2 * viewport[3]);
        };
        Vec2 lo = toPixels(c.design.getMinX(), c.design.getMinY());
        Vec2 hi = toPixels(c.design.getMaxX(), c.design.getMaxY());
        EXPECT_NEAR(lo.x, c.pixels.getMinX(), 0.01f);
        EXPECT_NEAR(lo.y, c.pixels.getMinY(), 0.01f);
        EXPECT_NEAR(hi.x, c.pixels.getMaxX(), 0.01f);
        EXPECT_NEAR(hi.y, c.pixels.getMaxY(), 0.01f);
    }
    AutoreleasePool::getInstance()->clear();
}

}  // namespace
