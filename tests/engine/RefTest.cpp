/*
 * Counts live objects to show that createWith leaves a new object to the autorelease pool until
 * somebody retains it.
 */
#include <gtest/gtest.h>

#include "engine/base/Ref.h"

namespace {

struct Counted : engine::Ref {
    static int alive;
    Counted() { ++alive; }
    ~Counted() override { --alive; }
    bool init(bool ok) { return ok; }
};
int Counted::alive = 0;

TEST(Ref, AutoreleasedObjectDiesAtDrainUnlessRetained) {
    auto* a = engine::createWith<Counted>(true);
    auto* b = engine::createWith<Counted>(true);
    ASSERT_NE(a, nullptr);
    b->retain();
    EXPECT_EQ(Counted::alive, 2);
    // Draining drops one reference from each object: a reaches 0 and dies, b goes from 2 to 1.
    engine::AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(Counted::alive, 1);
    EXPECT_EQ(b->getReferenceCount(), 1u);
    b->release();
    EXPECT_EQ(Counted::alive, 0);
}

TEST(Ref, FailedInitGivesNullAndFreesTheObject) {
    EXPECT_EQ(engine::createWith<Counted>(false), nullptr);
    EXPECT_EQ(Counted::alive, 0);
    // A freed object left in the pool would be released again at the next drain.
    EXPECT_EQ(engine::AutoreleasePool::getInstance()->size(), 0u);
}

}  // namespace
