#pragma once

#include <cstdint>
#include <vector>

namespace testing_support {

// A package's progress bytes from the puzzles' best times (0 = not cleared), written out byte by
// byte so the tests do not lean on the code under test.
inline std::vector<uint8_t> progressArray(const std::vector<int32_t>& times) {
    std::vector<uint8_t> b;
    for (int32_t v : times)
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k)));
    return b;
}

}  // namespace testing_support
