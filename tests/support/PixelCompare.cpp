/*
 * Judges a rendered frame against a stored picture. matchesReference wraps the raw bytes in an
 * image, loads the reference, brings it to four channels and hands both to comparePixels. The
 * counts come back in a PixelDiff, which decides the verdict and, through describe(), fills the
 * message on success too.
 */
#include "tests/support/PixelCompare.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "engine/base/Image.h"

namespace testing_support {

std::string PixelDiff::describe() const {
    std::ostringstream s;
    if (!sizeMatches) {
        s << "sizes differ";
        return s.str();
    }
    s << badPixels << " of " << width * height << " pixels differ (largest channel difference "
      << maxChannelDiff << ")";
    if (firstBadX >= 0) s << ", first at (" << firstBadX << ", " << firstBadY << ") from the top-left";
    return s.str();
}

PixelDiff comparePixels(const std::vector<unsigned char>& actual, const std::vector<unsigned char>& expected,
                        int width, int height, int tolerance) {
    PixelDiff d;
    d.width = width;
    d.height = height;
    const std::size_t n = static_cast<std::size_t>(width) * height * 4;
    d.sizeMatches = width > 0 && height > 0 && actual.size() == n && expected.size() == n;
    if (!d.sizeMatches) return d;
    for (std::size_t p = 0; p < n; p += 4) {
        int worst = 0;
        for (int c = 0; c < 4; ++c)
            worst = std::max(worst, std::abs(int(actual[p + c]) - int(expected[p + c])));
        // Differences within the tolerance count here as well, so this can be above 0 while
        // badPixels is 0.
        d.maxChannelDiff = std::max(d.maxChannelDiff, worst);
        if (worst > tolerance) {
            if (d.badPixels == 0) {
                // p is a byte offset: at width 100, p = 1208 is pixel 302, which gives x = 2, y =
                // 3.
                d.firstBadX = static_cast<int>((p / 4) % width);
                d.firstBadY = static_cast<int>((p / 4) / width);
            }
            ++d.badPixels;
        }
    }
    return d;
}

bool matchesReference(const std::vector<unsigned char>& rgba, int width, int height,
                      const std::string& referencePath, int tolerance, int maxBadPixels,
                      std::string& message) {
    engine::Image frame;
    if (!frame.initWithRawData(rgba.data(), rgba.size(), width, height, 8)) {
        message = "the frame is not a valid RGBA picture";
        return false;
    }
    if (std::getenv("PULO_UPDATE_FIXTURES")) frame.saveToFile(referencePath);
    engine::Image ref;
    if (!ref.initWithImageFile(referencePath)) {
        message = "cannot read the reference " + referencePath;
        return false;
    }
    std::vector<unsigned char> expected;
    if (ref.hasAlpha()) {
        expected.assign(ref.getData(), ref.getData() + ref.getDataLen());
    } else {
        // Without alpha the data has three bytes per pixel. Adding 255 makes the sizes agree, and
        // a frame pixel with alpha 250 then differs by 5.
        for (std::size_t i = 0; i + 2 < ref.getDataLen(); i += 3) {
            expected.insert(expected.end(),
                            {ref.getData()[i], ref.getData()[i + 1], ref.getData()[i + 2], 255});
        }
    }
    PixelDiff d = comparePixels(rgba, expected, width, height, tolerance);
    // After a size mismatch badPixels is still 0, so sizeMatches has to be tested too.
    bool ok =
        d.sizeMatches && ref.getWidth() == width && ref.getHeight() == height && d.badPixels <= maxBadPixels;
    message = d.describe();
    if (!ok) {
        // With no '/' in the path, rfind gives npos, and npos + 1 wraps to 0, which keeps the
        // whole name.
        std::string name = referencePath.substr(referencePath.rfind('/') + 1);
        frame.saveToFile(std::string(PULO_BINARY_DIR) + "/" + name + ".actual.png");
    }
    return ok;
}

}  // namespace testing_support
