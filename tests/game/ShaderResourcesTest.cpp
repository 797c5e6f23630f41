// The blur and invert programs in a real offscreen GL context: building, the fallback to the
// built-in program, and what a context loss does to each slot. The blur sprite on top of them.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "Classes/MyResources.h"
#include "Classes/SpriteBlur.h"
#include "engine/GLProgram.h"
#include "engine/GLProgramCache.h"
#include "engine/GLProgramState.h"
#include "engine/Scene.h"
#include "engine/Texture2D.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Image.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/Harness.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TempDir.h"

using engine::GLProgram;

namespace {

// undefinedThing is never declared, so GLSL compilation has to fail. The string serves both as a
// first source and as a replacement written just before a context loss.
const char* kBrokenShader = "void main() { gl_FragColor = undefinedThing; }";

// Reads from the build's asset directory through a plain stream, so it still returns the shipped
// text after useShaders has moved the engine's asset root. A file that can't be opened gives an
// empty string and no error.
std::string readAsset(const std::string& name) {
    std::ifstream in(std::string(PULO_ASSET_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Looked up on each call and compared by pointer: equality with a slot means the slot holds the
// cache's own object.
GLProgram* builtinProgram() {
    return engine::GLProgramCache::getInstance()->getGLProgram(
        GLProgram::kShaderNamePositionTextureColorNoMvp);
}

class ShaderTest : public ::testing::Test {
protected:
    // An asset root of our own, holding only the shaders a case gives (null: the file is missing).
    void useShaders(const char* blur, const char* invert) {
        std::string root = dir.path() + "assets/";
        engine::FileUtils::getInstance()->createDirectory(root + "shaders");
        // Null and "" differ: null writes no file, "" writes an empty one. Each temporary stream
        // closes at the end of its statement, so the text is written out before the asset root
        // moves.
        if (blur) std::ofstream(root + "shaders/blur.frag") << blur;
        if (invert) std::ofstream(root + "shaders/invert.frag") << invert;
        // Cases call this before their first shader request, because a program is kept once it has
        // been built.
        engine::FileUtils::getInstance()->setAssetRoot(root);
    }
    // Replaces the whole text of the invert file. useShaders has to run first: it makes the
    // directory, and without that the stream would fail to open silently.
    void writeInvert(const std::string& text) {
        std::ofstream(dir.path() + "assets/shaders/invert.frag") << text;
    }

    // Members are built top down and destroyed bottom up, so the GL context exists before the
    // harness and outlives it.
    testing_support::OffscreenGL gl{64, 64};
    testing_support::TempDir dir;
    engine::test::Harness harness;
    testing_support::CapturedLog log;
};

TEST_F(ShaderTest, TheShippedProgramsBuildOnceAndAreKept) {
    PULO_REQUIRE_GL(gl);
    MyResources* res = MyResources::getInstance();
    GLProgram* blur = res->getBlurShader();
    GLProgram* invert = res->getInvertShader();
    ASSERT_NE(nullptr, blur);
    ASSERT_NE(nullptr, invert);
    EXPECT_NE(builtinProgram(), blur);
    EXPECT_NE(builtinProgram(), invert);
    EXPECT_TRUE(blur->isLinked());
    EXPECT_TRUE(invert->isLinked());
    EXPECT_FALSE(res->isBlurShaderDefault());
    EXPECT_FALSE(res->isInvertShaderDefault());
    EXPECT_EQ(blur, res->getBlurShader());
    EXPECT_EQ(invert, res->getInvertShader());
    // GL answers -1 for a name that isn't an active uniform, which covers one that is declared but
    // never used.
    EXPECT_NE(-1, blur->getUniformLocation("blurRadius"));

    int timed = 0;
    for (const std::string& l : log.lines()) {
        // rfind with position 0 tries only the start of the line, so this is a prefix test. The
        // count is taken after the repeated requests above, so a second build of either program
        // would raise it from 2 to 3.
        if (l.rfind("initGLProgram(blur): ", 0) == 0 || l.rfind("initGLProgram(invert): ", 0) == 0) ++timed;
    }
    EXPECT_EQ(2, timed);
}

struct FallbackCase {
    const char* name;
    const char* invert;  // null: no file
};

class ShaderFallbackTest : public ShaderTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(ShaderFallbackTest, TheBuiltInProgramTakesTheSlotAndAContextLossLeavesIt) {
    PULO_REQUIRE_GL(gl);
    // The blur gets its shipped source, so the invert is what varies between cases. The temporary
    // string lives until the call returns, which keeps its c_str() valid.
    useShaders(readAsset("shaders/blur.frag").c_str(), GetParam().invert);
    MyResources* res = MyResources::getInstance();
    GLProgram* invert = res->getInvertShader();
    EXPECT_EQ(builtinProgram(), invert);
    EXPECT_TRUE(res->isInvertShaderDefault());
    EXPECT_TRUE(log.contains("Assert failed: _invertShader != nullptr"));
    EXPECT_FALSE(log.contains("Assert failed: default shader != nullptr"));

    ASSERT_TRUE(gl.recreate());
    // A slot that holds the built-in program is not reloaded here, and its pointer and default
    // flag stay as they were.
    EXPECT_FALSE(log.contains("reload shader: invert"));
    EXPECT_EQ(invert, res->getInvertShader());
    EXPECT_TRUE(res->isInvertShaderDefault());
    // The engine rebuilt its own program in place.
    EXPECT_TRUE(invert->isLinked());
}

// The lambda's result becomes the end of the test's name, so names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Files, ShaderFallbackTest,
                         ::testing::Values(FallbackCase{"Missing", nullptr}, FallbackCase{"Empty", ""},
                                           FallbackCase{"DoesNotCompile", kBrokenShader}),
                         [](const ::testing::TestParamInfo<FallbackCase>& info) { return info.param.name; });

TEST_F(ShaderTest, AContextLossWithNoBlurBuiltRebuildsOnlyTheInvertInPlace) {
    PULO_REQUIRE_GL(gl);
    MyResources* res = MyResources::getInstance();
    GLProgram* invert = res->getInvertShader();
    ASSERT_TRUE(gl.recreate());
    // Only a slot that has been filled is reloaded: the invert was requested above, the blur was
    // not.
    EXPECT_TRUE(log.contains("reload shader: invert"));
    EXPECT_FALSE(log.contains("reload shader: blur"));
    // The pointer is unchanged, so whoever holds the invert program can go on using it after the
    // loss.
    EXPECT_EQ(invert, res->getInvertShader());
    EXPECT_TRUE(invert->isLinked());
    EXPECT_TRUE(invert->use());

    // The blur is built for the first time in the new context.
    GLProgram* blur = res->getBlurShader();
    ASSERT_NE(nullptr, blur);
    EXPECT_FALSE(res->isBlurShaderDefault());
    EXPECT_TRUE(blur->use());
}

TEST_F(ShaderTest, AContextLossDropsTheBlurAndABlurSpriteTakesTheFreshOne) {
    PULO_REQUIRE_GL(gl);
    MyResources* res = MyResources::getInstance();
    auto* scene = engine::Scene::create();
    engine::Image image;
    // 8 by 8 pixels at 4 bytes each gives 256 bytes.
    std::vector<unsigned char> px(8 * 8 * 4, 200);
    ASSERT_TRUE(image.initWithRawData(px.data(), px.size(), 8, 8, 8));
    auto* texture = new engine::Texture2D();
    ASSERT_TRUE(texture->initWithImage(&image));
    SpriteBlur* sprite = SpriteBlur::createWithTexture(texture);
    // Gives up the reference that came from new. It stands before the null check so that a failed
    // assertion doesn't leave the texture behind.
    texture->release();
    ASSERT_NE(nullptr, sprite);
    scene->addChild(sprite);
    ASSERT_TRUE(harness.runScene(scene));
    // Four differs from the starting radius of 0, so reading 4 after the loss shows the value was
    // carried over and not reset.
    sprite->setBlurSize(4.f);

    GLProgram* before = res->getBlurShader();
    EXPECT_EQ(before, sprite->getGLProgram());
    // Without this reference the old program could be freed and the new one allocated at the same
    // address, and the two pointers would then compare equal. The release at the end balances it.
    before->retain();  // to tell the fresh program from the old one

    ASSERT_TRUE(gl.recreate());
    EXPECT_TRUE(log.contains("reload shader: blur"));
    // Asked straight after the loss, with no setter called in between, so the sprite has to pick
    // up the new program by itself.
    GLProgram* after = sprite->getGLProgram();
    ASSERT_NE(nullptr, after);
    EXPECT_NE(before, after);
    EXPECT_EQ(res->getBlurShader(), after);
    EXPECT_TRUE(after->use());
    // The fresh state gets the sprite's radius again, the starting seven samples and the size.
    float radius = -1, samples = -1;
    engine::Vec2 resolution;
    // radius and samples start at -1, so a getter that leaves its output untouched can't pass by
    // luck.
    EXPECT_TRUE(sprite->getGLProgramState()->getUniformFloat("blurRadius", radius));
    EXPECT_TRUE(sprite->getGLProgramState()->getUniformFloat("sampleNum", samples));
    EXPECT_TRUE(sprite->getGLProgramState()->getUniformVec2("resolution", resolution));
    EXPECT_FLOAT_EQ(4.f, radius);
    EXPECT_FLOAT_EQ(7.f, samples);
    EXPECT_EQ(engine::Vec2(8, 8), resolution);
    before->release();
}

TEST_F(ShaderTest, AnInvertThatNoLongerBuildsAfterAContextLossEmptiesTheSlot) {
    PULO_REQUIRE_GL(gl);
    useShaders(nullptr, readAsset("shaders/invert.frag").c_str());
    MyResources* res = MyResources::getInstance();
    GLProgram* invert = res->getInvertShader();
    // The rest depends on this: a slot holding the built-in program isn't reloaded, so the broken
    // text would never be compiled.
    ASSERT_FALSE(res->isInvertShaderDefault());
    invert->retain();  // as a node holding it would

    // The file has to change before the context is recreated, because the rebuild happens during
    // that call.
    writeInvert(kBrokenShader);
    ASSERT_TRUE(gl.recreate());
    // The message marks the attempt, not its success: it appears although this build fails.
    EXPECT_TRUE(log.contains("reload shader: invert"));
    // The next request falls back to the built-in program.
    EXPECT_EQ(builtinProgram(), res->getInvertShader());
    EXPECT_TRUE(res->isInvertShaderDefault());
    invert->release();
}

// ---- the blur sprite (no GL needed) ------------------------------------------------------------

class SpriteBlurTest : public ::testing::Test {
protected:
    testing_support::TempDir dir;
    engine::test::Harness harness;
    testing_support::CapturedLog log;
};

TEST_F(SpriteBlurTest, ANullTextureOrMissingFileGivesNull) {
    EXPECT_EQ(nullptr, SpriteBlur::createWithTexture(nullptr));
    EXPECT_EQ(nullptr, SpriteBlur::createWithTexture(nullptr, engine::Rect(0, 0, 4, 4)));
    EXPECT_TRUE(log.contains("Assert failed: Invalid texture for sprite"));
    EXPECT_EQ(nullptr, SpriteBlur::create("no_such_picture.png"));
}

TEST_F(SpriteBlurTest, UniformsFollowTheTextureAndTheSetters) {
    // Despite its name this picture has to load, unlike no_such_picture.png above, which gives
    // null.
    SpriteBlur* sprite = SpriteBlur::create("img_missing.png");
    ASSERT_NE(nullptr, sprite);
    engine::GLProgramState* state = sprite->getGLProgramState();
    ASSERT_NE(nullptr, state);
    EXPECT_EQ(MyResources::getInstance()->getBlurShader(), state->getGLProgram());

    engine::Vec2 resolution;
    float radius = -1, samples = -1;
    ASSERT_TRUE(state->getUniformVec2("resolution", resolution));
    // The expected resolution is in pixels, not in the engine's content units.
    engine::Size size = sprite->getTexture()->getContentSizeInPixels();
    EXPECT_EQ(engine::Vec2(size.width, size.height), resolution);
    ASSERT_TRUE(state->getUniformFloat("blurRadius", radius));
    EXPECT_FLOAT_EQ(0.f, radius);
    ASSERT_TRUE(state->getUniformFloat("sampleNum", samples));
    EXPECT_FLOAT_EQ(7.f, samples);

    // The state was fetched before these calls and is read again after them, so the setters must
    // write to that same object at once, without a frame being drawn.
    sprite->setBlurSize(6.5f);
    sprite->setBlurSampleNum(3.f);
    state->getUniformFloat("blurRadius", radius);
    state->getUniformFloat("sampleNum", samples);
    EXPECT_FLOAT_EQ(6.5f, radius);
    EXPECT_FLOAT_EQ(3.f, samples);
    EXPECT_FLOAT_EQ(6.5f, sprite->getBlurSize());
    EXPECT_FLOAT_EQ(3.f, sprite->getBlurSampleNum());

    // A sub-rectangle keeps the whole texture's resolution.
    SpriteBlur* part = SpriteBlur::createWithTexture(sprite->getTexture(), engine::Rect(0, 0, 2, 2));
    ASSERT_NE(nullptr, part);
    // The content size follows the rectangle, 2 by 2, and not the texture.
    EXPECT_EQ(engine::Size(2, 2), part->getContentSize());
}

}  // namespace
