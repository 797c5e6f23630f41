/*
 * Checks how a Value of one kind reads as another and that copies of nested maps share nothing.
 * Unsuitable input yields false, zero or something empty instead of an error.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "engine/base/Value.h"

using engine::Value;
using engine::ValueMap;

namespace {

TEST(Value, ConversionsBetweenKinds) {
    EXPECT_TRUE(Value(2).asBool());
    EXPECT_FALSE(Value(0).asBool());
    EXPECT_TRUE(Value(0.5f).asBool());
    EXPECT_TRUE(Value("true").asBool());
    EXPECT_FALSE(Value("yes").asBool());
    // Text is not turned into a number first, so "1" is false.
    EXPECT_FALSE(Value("1").asBool());
    EXPECT_FALSE(Value().asBool());
    EXPECT_EQ(Value(true).asInt(), 1);
    EXPECT_EQ(Value(2.9f).asInt(), 2);
    EXPECT_EQ(Value(-2.9).asInt(), -2);
    // Casting 1e30 straight to int is undefined behaviour, so the conversion has to clamp.
    EXPECT_EQ(Value(1e30).asInt(), INT_MAX);
    EXPECT_EQ(Value(std::nan("")).asInt(), 0);
    EXPECT_EQ(Value("42abc").asInt(), 42);
    EXPECT_EQ(Value("abc").asInt(), 0);
    EXPECT_EQ(Value("99999999999").asInt(), INT_MAX);
    EXPECT_EQ(Value("0.25").asFloat(), 0.25f);
    EXPECT_EQ(Value(3).asDouble(), 3.0);
    EXPECT_EQ(Value(true).asString(), "true");
    EXPECT_EQ(Value(12).asString(), "12");
    // Nine significant digits are enough to restore any float exactly.
    EXPECT_EQ(Value(0.4f).asString(), "0.400000006");
    EXPECT_EQ(Value(ValueMap{}).asString(), "");

    const Value constInt(5);
    // A const value cannot change its kind, so it offers an empty map and stays INTEGER.
    EXPECT_TRUE(constInt.asValueMap().empty());
    EXPECT_EQ(constInt.getType(), Value::Type::INTEGER);
    Value v(5);
    v.asValueMap()["k"] = 1;  // a non-map becomes a map to fill in place
    EXPECT_EQ(v.getType(), Value::Type::MAP);
    EXPECT_EQ(v.asValueMap().at("k").asInt(), 1);
}

TEST(Value, CopiesAreDeepAndSelfAssignmentIsSafe) {
    Value a(ValueMap{{"inner", Value(ValueMap{{"x", Value(1)}})}});
    Value b = a;
    b.asValueMap()["inner"].asValueMap()["x"] = 2;
    EXPECT_EQ(a.asValueMap().at("inner").asValueMap().at("x").asInt(), 1);
    EXPECT_NE(a, b);
    // Assigning a value its own child.
    a = a.asValueMap().at("inner");
    // The source lived inside the map being replaced, so it had to be secured before the old
    // contents went.
    EXPECT_EQ(a.asValueMap().at("x").asInt(), 1);
}

}  // namespace
