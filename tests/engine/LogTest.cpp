/*
 * Captures log output through a sink to check that a failed assertion logs two lines and execution
 * continues.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace {

TEST(Log, AssertionLogsTwoLinesAndCarriesOn) {
    std::vector<std::string> lines;
    engine::setLogSink([&](const std::string& l) { lines.push_back(l); });
    int x = 1;
    ENGINE_ASSERT(x == 2, "x should be 2");
    engine::log("value %d", 7);
    // The sink captures a local vector by reference, so it is removed before the function returns.
    engine::setLogSink(nullptr);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Assert failed: x should be 2");
    EXPECT_NE(lines[1].find("LogTest.cpp"), std::string::npos);
    EXPECT_EQ(lines[2], "value 7");
}

}  // namespace
