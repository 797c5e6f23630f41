#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/SheetPixels.h"
#include "tests/support/TempDir.h"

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

// A form comes back in bands of whole rows, top to bottom, the same pixels as written; a form
// cut short or damaged inside a frame is refused, at its opening or after the whole bands.
TEST(SheetPixels, BandsComeInOrderAndDamageIsCaught) {
    testing_support::TempDir dir;
    const int w = 5, h = 2 * engine::SheetPixels::kBandRows + 7;
    std::vector<unsigned char> px(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<unsigned char>((i * 2654435761u) >> 13);
    const unsigned char png[] = {1, 2, 3, 4, 5};
    const std::string path = dir.file("s.rgba.zst");
    ASSERT_TRUE(engine::SheetPixels::write(path, px.data(), w, h, png, sizeof png));

    engine::SheetPixels::Reader reader;
    ASSERT_TRUE(reader.open(path, png, sizeof png, w, h));
    std::vector<std::pair<int, int>> bands;
    std::vector<unsigned char> got;
    EXPECT_TRUE(reader.forEachBand([&](int row, int rows, const unsigned char* p) {
        bands.emplace_back(row, rows);
        got.insert(got.end(), p, p + static_cast<std::size_t>(rows) * w * 4);
    }));
    const int b = engine::SheetPixels::kBandRows;
    EXPECT_EQ(bands, (std::vector<std::pair<int, int>>{{0, b}, {b, b}, {2 * b, 7}}));
    EXPECT_TRUE(got == px);
    const unsigned char otherPng[] = {1, 2, 3, 4, 6};
    EXPECT_FALSE(reader.open(path, otherPng, sizeof otherPng, w, h));

    engine::FileUtils* files = engine::FileUtils::getInstance();
    const engine::Data form = files->getDataFromFile(path);
    // Cut inside the last frame: the sizes no longer add up.
    engine::Data cut(form.begin(), form.end() - 3);
    ASSERT_TRUE(files->writeDataToFile(cut, path));
    EXPECT_FALSE(reader.open(path, png, sizeof png, w, h));
    // A byte flipped in the last frame: its checksum refuses it after the whole bands.
    engine::Data flipped = form;
    flipped[form.size() - 40] ^= 0x5a;
    ASSERT_TRUE(files->writeDataToFile(flipped, path));
    ASSERT_TRUE(reader.open(path, png, sizeof png, w, h));
    int rowsHanded = 0;
    EXPECT_FALSE(reader.forEachBand([&](int, int rows, const unsigned char*) { rowsHanded += rows; }));
    EXPECT_EQ(rowsHanded, 2 * b);
}

}  // namespace
