/*
 * Exercises shader programs in two settings: without a GL context, where sources are recorded and
 * failures can be forced, and in a small offscreen context, where the shaders are really compiled
 * and linked. Compile and link failures are told apart by the prefix of the captured log lines.
 * Uniform values live in a state object shared per program, which is how they can be set before a
 * context exists and outlast its loss. Programs from the create call are left to the autorelease
 * pool, which is drained after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GLContext.h"
#include "engine/GLProgram.h"
#include "engine/GLProgramCache.h"
#include "engine/GLProgramState.h"
#include "engine/base/Log.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/Screenshot.h"

namespace {

using engine::GLProgram;

// Inverts a colour with premultiplied alpha, where the inverse of a channel is alpha minus its
// value. With alpha 0.5 and red 0.2 the result is 0.3, which still does not exceed alpha.
const char* kInvertFrag =
    "precision mediump float;\n"
    "varying vec4 v_fragmentColor;\n"
    "varying vec2 v_texCoord;\n"
    "uniform sampler2D u_texture;\n"
    "void main() {\n"
    "    vec4 c = texture2D(u_texture, v_texCoord);\n"
    "    gl_FragColor = vec4(c.a - c.rgb, c.a) * v_fragmentColor;\n"
    "}\n";

// The undeclared name makes this fail in the compile stage, before linking is reached.
const char* kBrokenFrag = "precision mediump float;\nvoid main() { gl_FragColor = vec4(nonsense); }\n";
// Compiles, but the varying it reads is never written by the vertex stage: a link failure.
const char* kUnlinkableFrag =
    "precision mediump float;\n"
    "varying vec3 v_notThere;\n"
    "void main() { gl_FragColor = vec4(v_notThere, 1.0); }\n";

// Releases what a test autoreleased, as the end of a frame would.
struct DrainsPool : ::testing::Test {
    // Runs after the test body's locals are gone, so pooled programs are released after the
    // OffscreenGL object has been destroyed.
    void TearDown() override { engine::AutoreleasePool::getInstance()->clear(); }
};
// The two empty fixtures give the context-free tests and the GL tests separate suite names.
struct GLProgramHeadless : DrainsPool {};
struct GLProgramGL : DrainsPool {};

using LogCapture = testing_support::CapturedLog;

// Matches the start of a line only, so details logged after the prefix do not matter.
bool has(const LogCapture& cap, const std::string& prefix) {
    for (const auto& l : cap.lines())
        if (l.rfind(prefix, 0) == 0) return true;
    return false;
}

TEST_F(GLProgramHeadless, RecordsSourcesAndReportsForcedFailuresApart) {
    const char* vs = GLProgram::getPositionTextureColorNoMVPVertexSource();
    // The record is static and collects across tests; clearing it makes the check that it is not
    // empty meaningful.
    GLProgram::Headless::clearRecord();
    {
        LogCapture cap;
        GLProgram* p = GLProgram::createWithByteArrays(vs, kInvertFrag);
        ASSERT_NE(p, nullptr);
        // Without a context a program counts as linked yet refuses use(), and that refusal logs
        // nothing.
        EXPECT_TRUE(p->isLinked());
        ASSERT_FALSE(GLProgram::Headless::recordedSources().empty());
        EXPECT_EQ(GLProgram::Headless::recordedSources().back().fragment, kInvertFrag);
        EXPECT_FALSE(p->use());  // nothing to draw with
        EXPECT_TRUE(cap.lines().empty());
    }
    struct Case {
        bool failCompile, failLink;
        const char* expectedLog;
    };
    for (Case c :
         {Case{true, false, "GLProgram: compile failure"}, Case{false, true, "GLProgram: link failure"}}) {
        LogCapture cap;
        // Both flags are written each round, so the second case also switches off the compile
        // failure of the first. Left on, it would hide the link failure.
        GLProgram::Headless::setFailCompile(c.failCompile);
        GLProgram::Headless::setFailLink(c.failLink);
        EXPECT_EQ(GLProgram::createWithByteArrays(vs, kInvertFrag), nullptr);
        EXPECT_TRUE(has(cap, c.expectedLog)) << c.expectedLog;
        EXPECT_FALSE(has(cap, c.failCompile ? "GLProgram: link failure" : "GLProgram: compile failure"));
    }
    // The flags are static and the fixture does not reset them, so they would make creation fail
    // in later tests.
    GLProgram::Headless::setFailCompile(false);
    GLProgram::Headless::setFailLink(false);
}

TEST_F(GLProgramHeadless, SharedStateKeepsUniformsWithoutAContext) {
    GLProgram* p =
        engine::GLProgramCache::getInstance()->getGLProgram(GLProgram::kShaderNamePositionTextureColorNoMvp);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getVertexSource(), GLProgram::getPositionTextureColorNoMVPVertexSource());
    auto* s = engine::GLProgramState::getOrCreateWithGLProgram(p);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(engine::GLProgramState::getOrCreateWithGLProgram(p), s);
    EXPECT_EQ(engine::GLProgramState::getOrCreateWithGLProgram(nullptr), nullptr);
    s->setUniformVec2("resolution", engine::Vec2(128, 64));
    s->setUniformFloat("blurRadius", 12.f);
    engine::Vec2 v;
    float f = 0;
    ASSERT_TRUE(s->getUniformVec2("resolution", v));
    EXPECT_EQ(v, engine::Vec2(128, 64));
    ASSERT_TRUE(s->getUniformFloat("blurRadius", f));
    EXPECT_EQ(f, 12.f);
    // Values are looked up by name and type: a name stored as a vec2 is not found as a float, and
    // neither is a name that was never set.
    EXPECT_FALSE(s->getUniformFloat("resolution", f));  // a vec2, not a float
    EXPECT_FALSE(s->getUniformFloat("sampleNum", f));
}

TEST_F(GLProgramGL, CompileAndLinkFailuresHaveTheirOwnLogs) {
    testing_support::OffscreenGL gl(16, 16);
    PULO_REQUIRE_GL(gl);
    const char* vs = GLProgram::getPositionTextureColorNoMVPVertexSource();
    {
        LogCapture cap;
        GLProgram* p = GLProgram::createWithByteArrays(vs, kInvertFrag);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->use());
        EXPECT_NE(p->getProgram(), 0u);
        // GL reports -1 for a uniform that is not active, and 0 is a valid location.
        EXPECT_GE(p->getUniformLocation(GLProgram::kUniformNamePMatrix), 0);
    }
    {
        LogCapture cap;
        EXPECT_EQ(GLProgram::createWithByteArrays(vs, kBrokenFrag), nullptr);
        EXPECT_TRUE(has(cap, "GLProgram: compile failure"));
        EXPECT_FALSE(has(cap, "GLProgram: link failure"));
    }
    {
        LogCapture cap;
        EXPECT_EQ(GLProgram::createWithByteArrays(vs, kUnlinkableFrag), nullptr);
        EXPECT_TRUE(has(cap, "GLProgram: link failure"));
        EXPECT_FALSE(has(cap, "GLProgram: compile failure"));
    }
    // The two-step form reports the same way.
    auto* p = new GLProgram();
    // In this form compiling and linking are separate calls. After a failed compile the object
    // still exists, holds the compile log and refuses to link.
    EXPECT_FALSE(p->initWithByteArrays(vs, kBrokenFrag));
    EXPECT_FALSE(p->getCompileLog().empty());
    EXPECT_FALSE(p->link());
    // Created with new and never put in the pool, so this reference has to be given up by hand.
    p->release();
}

TEST_F(GLProgramGL, RebuildInPlaceAfterContextLossKeepsTheObject) {
    testing_support::OffscreenGL gl(16, 16);
    PULO_REQUIRE_GL(gl);
    const char* vs = GLProgram::getPositionTextureColorNoMVPVertexSource();
    GLProgram* custom = GLProgram::createWithByteArrays(vs, kInvertFrag);
    ASSERT_NE(custom, nullptr);
    // An own reference, released at the end, keeps the program alive whatever happens to the pool
    // during the re-creation.
    custom->retain();
    GLProgram* builtin =
        engine::GLProgramCache::getInstance()->getGLProgram(GLProgram::kShaderNamePositionTextureColorNoMvp);
    ASSERT_TRUE(builtin->use());
    auto* holderState = engine::GLProgramState::getOrCreateWithGLProgram(custom);
    holderState->setUniformFloat("blurRadius", 3.f);

    ASSERT_TRUE(gl.recreate());
    // The built-in program was rebuilt by the re-creation path: same object, live again.
    EXPECT_EQ(
        engine::GLProgramCache::getInstance()->getGLProgram(GLProgram::kShaderNamePositionTextureColorNoMvp),
        builtin);
    EXPECT_TRUE(builtin->use());

    // The game rebuilds its own program in place; the holders' state still points at it.
    custom->reset();
    EXPECT_FALSE(custom->isLinked());
    ASSERT_TRUE(custom->initWithByteArrays(vs, kInvertFrag));
    ASSERT_TRUE(custom->link());
    // Uniform locations are assigned by linking, so they are looked up only after link(); those
    // from before the rebuild may no longer apply.
    custom->updateUniforms();
    EXPECT_EQ(holderState->getGLProgram(), custom);
    float f = 0;
    // The value was set before the context was lost and is still there, since the state keeps it
    // outside GL. The apply() below then has to work with the rebuilt program.
    EXPECT_TRUE(holderState->getUniformFloat("blurRadius", f));
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_TRUE(holderState->apply(identity));

    // A failed rebuild leaves a program that refuses to draw.
    custom->reset();
    EXPECT_FALSE(custom->initWithByteArrays(vs, kBrokenFrag));
    // The reset had already dropped the working program, so there is nothing to fall back on when
    // the new source fails to compile.
    EXPECT_FALSE(custom->use());
    custom->release();
}

TEST_F(GLProgramGL, ProgramMadeHeadlessBuildsOnFirstUseWithAContext) {
    GLProgram* p =
        GLProgram::createWithByteArrays(GLProgram::getPositionTextureColorNoMVPVertexSource(), kInvertFrag);
    ASSERT_NE(p, nullptr);
    // No context exists yet, so there is no GL program and the name is 0. The first use() inside a
    // context builds it from the sources kept since creation.
    EXPECT_EQ(p->getProgram(), 0u);
    testing_support::OffscreenGL gl(16, 16);
    PULO_REQUIRE_GL(gl);
    EXPECT_TRUE(p->use());
    EXPECT_NE(p->getProgram(), 0u);
}

}  // namespace
