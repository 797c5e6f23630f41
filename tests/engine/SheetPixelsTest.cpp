#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/SheetPixels.h"

namespace {

// The shipped sheets' fast forms hold their PNG's pixels, decoded here by libpng's own simple reader
// and premultiplied by rounding to nearest, apart from the game's decoder and its formula.
TEST(SheetPixels, ShippedFormsHoldTheirPngsPixelsPremultiplied) {
    for (const char* sheet : {"pulo", "pulo2", "fendal"}) {
        SCOPED_TRACE(sheet);
        const std::string pngPath = std::string(PULO_BINARY_DIR) + "/assets/" + sheet + ".png";
        const engine::Data png = engine::FileUtils::getInstance()->getDataFromFile(pngPath);
        ASSERT_FALSE(png.empty());
        png_image img;
        std::memset(&img, 0, sizeof img);
        img.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&img, png.data(), png.size()));
        img.format = PNG_FORMAT_RGBA;
        std::vector<unsigned char> want(PNG_IMAGE_SIZE(img));
        ASSERT_TRUE(png_image_finish_read(&img, nullptr, want.data(), 0, nullptr));
        for (std::size_t i = 0; i < want.size(); i += 4) {
            for (int c = 0; c < 3; ++c)
                want[i + c] = static_cast<unsigned char>(std::lround(want[i + c] * want[i + 3] / 255.0));
        }
        std::vector<unsigned char> got;
        ASSERT_TRUE(engine::SheetPixels::read(engine::SheetPixels::pathFor(pngPath), png.data(), png.size(),
                                              static_cast<int>(img.width), static_cast<int>(img.height),
                                              got));
        EXPECT_TRUE(got == want);
        // Another size than the PNG's is refused.
        EXPECT_FALSE(engine::SheetPixels::read(engine::SheetPixels::pathFor(pngPath), png.data(), png.size(),
                                               static_cast<int>(img.width), static_cast<int>(img.height) + 1,
                                               got));
        EXPECT_TRUE(got.empty());
    }
}

}  // namespace
