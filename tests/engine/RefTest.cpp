/*
 * Checks the life of an object made by createWith, from the autorelease pool to its last release,
 * and that a failed assertion is logged while execution continues.
 */
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Ref.h"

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
    // b now has two references, the one the pool will drop and this one, so clear() destroys a and
    // leaves b with a count of 1.
    b->retain();
    EXPECT_EQ(Counted::alive, 2);
    engine::AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(Counted::alive, 1);
    EXPECT_EQ(b->getReferenceCount(), 1u);
    b->release();
    EXPECT_EQ(Counted::alive, 0);
}

TEST(Ref, FailedInitGivesNullAndFreesTheObject) {
    EXPECT_EQ(engine::createWith<Counted>(false), nullptr);
    EXPECT_EQ(Counted::alive, 0);
    EXPECT_EQ(engine::AutoreleasePool::getInstance()->size(), 0u);
}

TEST(Log, AssertionLogsTwoLinesAndCarriesOn) {
    std::vector<std::string> lines;
    engine::setLogSink([&](const std::string& l) { lines.push_back(l); });
    int x = 1;
    ENGINE_ASSERT(x == 2, "x should be 2");
    engine::log("value %d", 7);
    // The sink captures lines by reference, so it is removed before the vector goes away.
    engine::setLogSink(nullptr);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Assert failed: x should be 2");
    EXPECT_NE(lines[1].find("RefTest.cpp"), std::string::npos);
    EXPECT_EQ(lines[2], "value 7");
}

}  // namespace
