/*
 * Checks that a texture's pixels come out premultiplied by alpha, whether it copies raw RGBA bytes
 * or takes over the buffer of an Image. Both ways in are held to one rounding formula, worked out
 * in the test itself. With no GL context the pixels stay in memory, where getPixels can show them.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "engine/Texture2D.h"
#include "engine/base/Image.h"

namespace {

TEST(Texture2D, PremultipliesItsCopyAndKeepsFilterSettings) {
    const unsigned char px[8] = {200, 100, 50, 128, 10, 20, 30, 255};
    engine::Texture2D t;
    ASSERT_TRUE(t.initWithRGBAData(px, 2, 1));
    const auto& p = t.getPixels();
    // With alpha 128 the first pixel gives (200 * 128 + 127) / 255 = 100, then 50 and 25 the same
    // way; alpha 255 leaves the second pixel as it was.
    EXPECT_EQ(std::vector<unsigned char>(p.begin(), p.end()),
              (std::vector<unsigned char>{100, 50, 25, 128, 10, 20, 30, 255}));
    t.setAliasTexParameters();
    EXPECT_FALSE(t.isAntiAlias());
    t.setAntiAliasTexParameters();
    EXPECT_TRUE(t.isAntiAlias());
    EXPECT_EQ(t.getName(), 0u);  // no context: nothing uploaded
}

// The sheets take the decoded image's own bytes: every alpha, clear and opaque included, must
// come out as the formula gives it, and the image is left empty.
TEST(Texture2D, TakingAnImagesBytesPremultipliesThemByTheFormula) {
    std::vector<unsigned char> px;
    for (int a = 0; a < 256; ++a) {
        for (int c : {0, 1, 127, 128, 254, 255}) {
            px.insert(px.end(), {static_cast<unsigned char>(c), static_cast<unsigned char>(255 - c),
                                 static_cast<unsigned char>(c / 2), static_cast<unsigned char>(a)});
        }
    }
    const int width = static_cast<int>(px.size() / 4);
    std::vector<unsigned char> expected = px;
    for (std::size_t i = 0; i < expected.size(); i += 4) {
        // Adding 127 rounds to the nearest value instead of down: for c = 1, alpha 128 gives 255 /
        // 255 = 1, but alpha 127 gives 254 / 255 = 0.
        for (int k = 0; k < 3; ++k)
            expected[i + k] = static_cast<unsigned char>((px[i + k] * px[i + 3] + 127) / 255);
    }
    auto* image = new engine::Image();
    ASSERT_TRUE(image->initWithRawData(px.data(), px.size(), width, 1, 8));
    engine::Texture2D taken;
    ASSERT_TRUE(taken.initByTakingImage(image));
    EXPECT_EQ(taken.getPixels(), expected);
    EXPECT_EQ(taken.getPixelsWide(), width);
    EXPECT_EQ(image->getData(), nullptr);
    EXPECT_FALSE(taken.initByTakingImage(image));  // nothing left to take
    image->release();

    engine::Texture2D copied;
    ASSERT_TRUE(copied.initWithRGBAData(px.data(), width, 1));
    EXPECT_EQ(copied.getPixels(), expected);
}

}  // namespace
