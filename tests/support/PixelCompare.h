#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct PixelDiff {
    bool sizeMatches = false;
    int width = 0;
    int height = 0;
    int badPixels = 0;  // pixels with a channel off by more than the tolerance
    int maxChannelDiff = 0;
    int firstBadX = -1;
    int firstBadY = -1;
    std::string describe() const;
};

// Compares two RGBA8 pictures (rows from the top) channel by channel.
PixelDiff comparePixels(const std::vector<unsigned char>& actual, const std::vector<unsigned char>& expected,
                        int width, int height, int tolerance);

// Compares a frame with a reference PNG. When the environment variable PULO_UPDATE_FIXTURES is set,
// the frame is written to the reference path first (to make or refresh a reference), and the
// comparison then passes trivially.
// Returns true when at most maxBadPixels pixels differ by more than `tolerance` on some channel;
// `message` tells what differed. The frame is also saved next to the build's test output as
// <name>.actual.png when it does not match, for a look.
bool matchesReference(const std::vector<unsigned char>& rgba, int width, int height,
                      const std::string& referencePath, int tolerance, int maxBadPixels,
                      std::string& message);

}  // namespace testing_support
