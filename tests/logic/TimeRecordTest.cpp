// The step timing of the start-up log.
#include <gtest/gtest.h>
#include <sys/time.h>

#include <regex>
#include <string>
#include <vector>

#include "Classes/logic/TimeRecord.h"
#include "tests/support/CapturedLog.h"

namespace {

TEST(TimeRecord, ElapsedMicrosecondsCoverMoreThan32Bits) {
    struct Case {
        timeval from, to;
        int64_t usec;
    } cases[] = {
        {{1, 999999}, {3, 1}, 1000002},
        {{10, 0}, {10, 250}, 250},
        {{0, 0}, {5000, 0}, 5000000000LL},
        {{5, 0}, {4, 500000}, -500000},
    };
    for (const Case& c : cases) EXPECT_EQ(c.usec, elapsedMicroseconds(c.from, c.to));
}

TEST(TimeRecord, EachEndRecordLogsItsOwnStep) {
    testing_support::CapturedLog log;
    timeval record;
    start_record(&record);
    // Pretend the first step started long ago: the logged value must not wrap at 32 bits.
    record.tv_sec -= 5000;
    end_record(&record, "step one");
    end_record(&record, "step two");

    const std::regex line("^(step one|step two): (-?[0-9]+) usec$");
    std::vector<long long> values;
    for (const std::string& l : log.lines()) {
        std::smatch m;
        if (std::regex_match(l, m, line)) values.push_back(std::stoll(m[2]));
    }
    ASSERT_EQ(2u, values.size());
    EXPECT_GE(values[0], 5000000000LL);
    EXPECT_LT(values[0], 5000000000LL + 60000000LL);
    // The second step starts where the first ended.
    EXPECT_GE(values[1], 0);
    EXPECT_LT(values[1], 60000000LL);
}

}  // namespace
