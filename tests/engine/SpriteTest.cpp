/*
 * Checks sprites and nine-slice sprites by the quads they build, without drawing anything. The
 * fixture supplies one opaque white 12 x 6 texture, and the tests cut frames from it, so expected
 * texture coordinates are pixel positions over 12 and 6. Objects from the create functions belong
 * to the autorelease pool and live until it is cleared, which TearDown does unless a test does so
 * earlier.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/GLProgram.h"
#include "engine/GLProgramCache.h"
#include "engine/GLProgramState.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/base/Image.h"
#include "tests/support/TempDir.h"

namespace {

using namespace engine;

struct SpriteHeadless : ::testing::Test {
    testing_support::TempDir dir;
    Texture2D* tex = nullptr;
    void SetUp() override {
        std::vector<unsigned char> px(12 * 6 * 4, 255);
        tex = new Texture2D();
        tex->initWithRGBAData(px.data(), 12, 6);
    }
    void TearDown() override {
        // Clearing the pool first lets the test's sprites and frames give up the texture; the
        // release then drops the fixture's own reference, the one that came with new.
        AutoreleasePool::getInstance()->clear();
        tex->release();
    }
};

TEST_F(SpriteHeadless, CreationPathsAndTheirFailures) {
    Sprite* s = Sprite::createWithTexture(tex, Rect(2, 1, 4, 3));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(4, 3));
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(s->getGLProgram(),
              GLProgramCache::getInstance()->getGLProgram(GLProgram::kShaderNamePositionTextureColorNoMvp));
    EXPECT_EQ(Sprite::createWithTexture(nullptr), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("nowhere.png"), nullptr);
    EXPECT_EQ(Sprite::create("nowhere.png"), nullptr);

    Image img;
    std::vector<unsigned char> px(3 * 2 * 4, 7);
    ASSERT_TRUE(img.initWithRawData(px.data(), px.size(), 3, 2, 8));
    ASSERT_TRUE(img.saveToFile(dir.file("pic.png")));
    Sprite* f = Sprite::create(dir.file("pic.png"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getContentSize(), Size(3, 2));

    // Texture coordinates: the rect from the top-left, flips swap them.
    V3F_C4B_T2F_Quad q = s->makeQuad(Mat4::kIdentity);
    // The rect starts at (2, 1) and is 4 x 3, so it ends at (6, 4); v grows downwards from the top
    // of the texture.
    EXPECT_FLOAT_EQ(q.tl.u, 2.f / 12);
    EXPECT_FLOAT_EQ(q.tl.v, 1.f / 6);
    EXPECT_FLOAT_EQ(q.br.u, 6.f / 12);
    EXPECT_FLOAT_EQ(q.br.v, 4.f / 6);
    s->setFlippedX(true);
    s->setFlippedY(true);
    q = s->makeQuad(Mat4::kIdentity);
    EXPECT_FLOAT_EQ(q.tl.u, 6.f / 12);
    EXPECT_FLOAT_EQ(q.tl.v, 4.f / 6);
    // Colour x opacity, premultiplied.
    s->setColor(Color3B(255, 128, 0));
    // 51 / 255 is 0.2, so red gives 51 and green 128 * 0.2 = 25.6, which must round to 26 rather
    // than be cut to 25.
    s->setOpacity(51);
    q = s->makeQuad(Mat4::kIdentity);
    EXPECT_EQ(q.bl.r, 51);
    EXPECT_EQ(q.bl.g, 26);
    EXPECT_EQ(q.bl.b, 0);
    EXPECT_EQ(q.bl.a, 51);
}

// Two sprites reach the same program by different setters and must end up with one state object
// between them.
TEST_F(SpriteHeadless, ProgramStateIsSharedPerProgramAndKeepsItsProgram) {
    GLProgram* p = GLProgram::createWithByteArrays(GLProgram::getPositionTextureColorNoMVPVertexSource(),
                                                   GLProgram::getPositionTextureColorFragmentSource());
    ASSERT_NE(p, nullptr);
    Sprite* a = Sprite::createWithTexture(tex);
    Sprite* b = Sprite::createWithTexture(tex);
    a->setGLProgram(p);
    b->setGLProgramState(GLProgramState::getOrCreateWithGLProgram(p));
    EXPECT_EQ(a->getGLProgramState(), b->getGLProgramState());
    a->setGLProgram(nullptr);  // a null program is refused
    EXPECT_EQ(a->getGLProgram(), p);
    // Both retains have to come before the pool is cleared. Without them `a` would be destroyed
    // there, and the lines below would use a dead object.
    p->retain();
    a->retain();
    AutoreleasePool::getInstance()->clear();  // b goes, and the program's own autorelease
    EXPECT_EQ(p->getReferenceCount(), 2u);    // us and `a`
    EXPECT_EQ(a->getGLProgramState()->getGLProgram(), p);
    // `a` goes first and lets go of the program while the test still holds it; the last release
    // then ends the program.
    a->release();
    p->release();
}

TEST_F(SpriteHeadless, NineSliceInsetsAndShrinking) {
    SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::createWithTexture(tex, Rect(0, 0, 9, 6)),
                                                    "p.png");
    // A zero rect asks for default insets: 9 / 3 = 3 across and 6 / 3 = 2 down.
    Scale9Sprite* z = Scale9Sprite::createWithSpriteFrameName("p.png", Rect::kZero);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->getCapInsets(), Rect(3, 2, 3, 2));  // the middle third
    EXPECT_EQ(z->getContentSize(), Size(9, 6));
    EXPECT_EQ(Scale9Sprite::createWithSpriteFrameName("missing.png", Rect::kZero), nullptr);

    // The insets give the stretching centre, so the caps are what remains: 2 left, 9 - 2 - 5 = 2
    // right, 1 top and 6 - 1 - 4 = 1 bottom.
    Scale9Sprite* s = Scale9Sprite::createWithSpriteFrameName("p.png", Rect(2, 1, 5, 4));
    s->setPreferredSize(Size(30, 20));
    V3F_C4B_T2F_Quad quads[9];
    // Nine is the most that can come back. Fewer would leave later entries of the array unfilled,
    // so the count is settled before they are read.
    ASSERT_EQ(s->buildQuads(Mat4::kIdentity, quads), 9u);
    // Row 0 is the top: the top-left corner keeps 2 x 1 pixels.
    EXPECT_FLOAT_EQ(quads[0].tl.x, 0);
    EXPECT_FLOAT_EQ(quads[0].tr.x, 2);
    EXPECT_FLOAT_EQ(quads[0].tl.y, 20);
    EXPECT_FLOAT_EQ(quads[0].bl.y, 19);
    // The centre stretches between the caps.
    EXPECT_FLOAT_EQ(quads[4].bl.x, 2);
    // Quads run row by row, so index 4 is the middle one; its right edge is 30 - 2 = 28.
    EXPECT_FLOAT_EQ(quads[4].br.x, 28);
    // Smaller than the two caps: the caps shrink in proportion and the centre goes.
    s->setContentSize(Size(2, 5));
    std::size_t n = s->buildQuads(Mat4::kIdentity, quads);
    // Across, caps of 2 + 2 must fit in 2, so each is scaled by 2 / 4 to 1 and the middle column
    // vanishes. Down, 1 + 1 fits in 5 and all three rows stay: 3 x 2 = 6 quads.
    EXPECT_EQ(n, 6u);
    EXPECT_FLOAT_EQ(quads[0].tr.x, 2.f * 2 / 4);
}

// Insets reaching past the frame are cut to it; the slices still cover the whole content box.
TEST_F(SpriteHeadless, NineSliceInsetsAtAndBeyondTheFrameEdges) {
    SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::createWithTexture(tex, Rect(0, 0, 9, 6)),
                                                    "e.png");
    struct Case {
        Rect insets;
        Rect used;
    };
    // The used rect is the overlap with the 9 x 6 frame. In the first case x runs from -2 to 3 and
    // y from -1 to 3, which leaves 0 to 3 on both axes.
    const Case cases[] = {
        {Rect(-2, -1, 5, 4), Rect(0, 0, 3, 3)},  // past the top-left: only the part inside
        {Rect(6, 4, 8, 8), Rect(6, 4, 3, 2)},    // past the bottom-right
        {Rect(0, 0, 9, 6), Rect(0, 0, 9, 6)},    // the whole frame stretches
        {Rect(9, 6, 3, 3), Rect(9, 6, 0, 0)},    // a centre on the far edges: nothing inside
        {Rect(-5, -5, 2, 2), Rect(0, 0, 0, 0)},  // wholly outside, before the frame
    };
    for (const Case& c : cases) {
        Scale9Sprite* s = Scale9Sprite::createWithSpriteFrameName("e.png", c.insets);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getCapInsets(), c.used) << c.insets.origin.x << "," << c.insets.origin.y;
        s->setContentSize(Size(30, 20));
        V3F_C4B_T2F_Quad quads[9];
        // The count is not checked, since it varies with the insets; only the first n entries are
        // filled and may be read.
        std::size_t n = s->buildQuads(Mat4::kIdentity, quads);
        float area = 0;
        for (std::size_t i = 0; i < n; ++i) {
            area += (quads[i].br.x - quads[i].bl.x) * (quads[i].tl.y - quads[i].bl.y);
            // Every slice samples inside the frame.
            for (const V3F_C4B_T2F* v : {&quads[i].bl, &quads[i].tr}) {
                EXPECT_GE(v->u, 0.f);
                // The frame covers 9 of the texture's 12 columns but all 6 rows, hence the limits
                // 9/12 and 1. Two opposite corners are enough to bound a slice on both axes.
                EXPECT_LE(v->u, 9.f / 12);
                EXPECT_GE(v->v, 0.f);
                EXPECT_LE(v->v, 1.f);
            }
        }
        EXPECT_FLOAT_EQ(area, 30 * 20) << c.insets.origin.x << "," << c.insets.origin.y;
    }
}

}  // namespace
