/*
 * Checks the matrix type for inversion, element layout, point transforms and equality by value,
 * with tolerances where rounding can creep in.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/Math.h"

using namespace engine;

namespace {

void expectNear(const Vec2& actual, const Vec2& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}

TEST(MathMat4, InverseAndProductAgree) {
    Mat4 m = Mat4::translation(3, -4) * Mat4::rotationZ(0.7f) * Mat4::scaling(2, -0.5f);
    Mat4 inv;
    ASSERT_TRUE(m.inverse(&inv));
    Mat4 id = m * inv;
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(id.m[i], Mat4::kIdentity.m[i], 1e-5f) << i;
    // A zero x scale collapses the plane onto a line, so no inverse exists and the return value
    // has to say so.
    EXPECT_FALSE(Mat4::scaling(0, 1).inverse(&inv));
    // Column-major: the translation sits in elements 12 and 13.
    EXPECT_EQ(Mat4::translation(3, 4).m[12], 3.f);
    expectNear(Mat4::translation(3, 4).transformPoint(Vec2(1, 1)), Vec2(4, 5), "translate");
}

TEST(MathMat4, EqualityComparesValuesNotBits) {
    // Comparing raw bytes would get both ends of this test wrong: 0.f and -0.f differ in the sign
    // bit yet are equal, and a NaN is unequal even to itself.
    EXPECT_EQ(Mat4::translation(0.f, 0.f), Mat4::translation(-0.f, 0.f));
    EXPECT_NE(Mat4::translation(1.f, 0.f), Mat4::translation(0.f, 0.f));
    const Mat4 nan = Mat4::translation(std::nanf(""), 0.f);
    EXPECT_NE(nan, nan);
}

}  // namespace
