#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/SheetPixels.h"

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
        const std::string form = engine::SheetPixels::pathFor(pngPath);
        const int w = static_cast<int>(img.width), h = static_cast<int>(img.height);
        std::vector<unsigned char> got;
        int nextRow = 0;
        ASSERT_TRUE(engine::SheetPixels::readRows(
            form, png.data(), png.size(), w, h, [&](int first, int rows, const unsigned char* px) {
                EXPECT_EQ(first, nextRow);  // bands in order, none left out
                nextRow = first + rows;
                got.insert(got.end(), px, px + std::size_t(rows) * w * 4);
            }));
        EXPECT_EQ(nextRow, h);
        EXPECT_TRUE(got == want);
        // Another size than the PNG's is refused before any band.
        bool put = false;
        EXPECT_FALSE(engine::SheetPixels::readRows(form, png.data(), png.size(), w, h + 1,
                                                   [&](int, int, const unsigned char*) { put = true; }));
        EXPECT_FALSE(put);
    }
}

}  // namespace
