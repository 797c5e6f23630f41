/*
 * Exercises the two duties of a context re-creation: calling the registered listeners and changing
 * the generation number that tells old GL objects from live ones. The first test needs no GL at
 * all, while the second uses an offscreen context and is skipped where there is none.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/GLContext.h"

using engine::GLContext;
using engine::OffscreenGLContext;

// The context knows nothing above it: a re-creation tells whoever registered, in order.
TEST(GLContextRecreation, RunsTheRegisteredListenersInOrderWithoutADirector) {
    std::vector<int> ran;
    int a = GLContext::addRecreatedListener([&] { ran.push_back(1); });
    int b = GLContext::addRecreatedListener([&] { ran.push_back(2); });
    // A listener may remove itself while the others run.
    int c = 0;
    c = GLContext::addRecreatedListener([&] {
        ran.push_back(3);
        GLContext::removeRecreatedListener(c);
    });
    GLContext::handleContextRecreated();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));

    GLContext::removeRecreatedListener(a);
    ran.clear();
    GLContext::handleContextRecreated();
    EXPECT_EQ(ran, (std::vector<int>{2}));
    GLContext::removeRecreatedListener(b);
    GLContext::removeRecreatedListener(b);  // twice is harmless
}

TEST(GLContextRecreation, AContextReCreatedInPlaceMarksItsOldObjects) {
    if (!OffscreenGLContext::isAvailable()) GTEST_SKIP() << "no offscreen GL";
    std::unique_ptr<OffscreenGLContext> context(OffscreenGLContext::create(8, 8));
    ASSERT_TRUE(context);
    GLContext::setCurrent(context.get());
    const uint32_t before = GLContext::getGeneration();
    GLContext::handleContextRecreated();
    EXPECT_NE(GLContext::getGeneration(), before);
    EXPECT_NE(GLContext::getGeneration(), 0u);
    // With no current context the generation is 0, which is why a live one must differ from 0.
    GLContext::setCurrent(nullptr);
    EXPECT_EQ(GLContext::getGeneration(), 0u);
}
