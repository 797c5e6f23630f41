/*
 * Checks PNG decoding and saving by comparing exact bytes. A table pairs each PNG layout and its
 * stored samples with the pixels expected from Image; the files are built in memory by calling
 * libpng directly and then decoded. Further tests send raw pixels through files on disk, with and
 * without alpha, and feed in damaged, truncated or wrongly sized input, which must be refused
 * without leaving pixels behind.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "engine/base/Image.h"
#include "tests/support/TempDir.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The flags have to agree with colorType, as nothing checks them. The trns flag means an alpha
// table for palette images and a transparent key colour for the others; either way the decoded
// image is expected to have alpha.
struct PngFormat {
    const char* name;
    int colorType;
    int depth;
    int channels;  // of the stored samples
    bool palette;
    bool trns;
    bool expectAlpha;
};

// libpng delivers its output in pieces, so each call appends. The target is the pointer that was
// given to png_set_write_fn.
void appendBytes(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// Writes a 3x2 PNG of the given layout with libpng itself, so the decoder is checked against
// files it did not make.
Bytes writeTestPng(const PngFormat& s, const std::vector<std::vector<png_uint_16>>& rows) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back to this point, so it must be set before the calls that
    // write. The empty result is what the decoding test checks for first.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, appendBytes, nullptr);
    png_set_IHDR(png, info, 3, 2, s.depth, s.colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color pal[4] = {{10, 20, 30}, {200, 100, 50}, {0, 255, 0}, {255, 255, 255}};
    png_byte palAlpha[4] = {255, 128, 0, 255};
    if (s.palette) png_set_PLTE(png, info, pal, 4);
    if (s.trns) {
        if (s.palette) {
            png_set_tRNS(png, info, palAlpha, 4, nullptr);
        } else {
            png_color_16 key{};
            // A pixel is transparent only if all channels equal the key. In the rgb8_trns case 1,
            // 2, 3 decodes with alpha 0, while 1, 2, 4 keeps 255.
            key.red = 1;
            key.green = 2;
            key.blue = 3;
            key.gray = 0;
            png_set_tRNS(png, info, nullptr, 0, &key);
        }
    }
    png_write_info(png, info);
    for (const auto& r : rows) {
        Bytes row;
        if (s.depth == 16) {
            for (png_uint_16 v : r) {
                // PNG stores 16-bit samples with the high byte first.
                row.push_back(static_cast<unsigned char>(v >> 8));
                row.push_back(static_cast<unsigned char>(v & 0xff));
            }
        } else if (s.depth < 8) {
            int perByte = 8 / s.depth;
            // Rounds up to whole bytes: three 4-bit samples need (3 + 1) / 2 = 2 bytes.
            row.assign((r.size() + perByte - 1) / perByte, 0);
            for (size_t i = 0; i < r.size(); ++i) {
                // The leftmost pixel goes into the highest bits. The 1-bit row 1, 0, 1 uses shifts
                // 7, 6 and 5 and becomes 0xA0; the 4-bit row 3, 0, 1 becomes 0x30, 0x10.
                int shift = 8 - s.depth * (1 + static_cast<int>(i % perByte));
                row[i / perByte] |= static_cast<unsigned char>(r[i] << shift);
            }
        } else {
            for (png_uint_16 v : r) row.push_back(static_cast<unsigned char>(v));
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

struct Case {
    PngFormat format;
    std::vector<std::vector<png_uint_16>> rows;
    Bytes expected;  // decoded pixels, rows from the top
};

// The expected bytes hold 3 or 4 channels whatever the file stores. Grey is repeated into red,
// green and blue, with 1-bit samples stretched to 0 or 255, and palette indices are replaced by
// their colours from writeTestPng, so both tables must change together.
std::vector<Case> cases() {
    return {
        {{"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, 4, false, false, true},
         {{1, 2, 3, 0, 255, 0, 0, 128, 7, 8, 9, 255}, {0, 0, 0, 0, 255, 255, 255, 1, 50, 60, 70, 80}},
         {1, 2, 3, 0, 255, 0, 0, 128, 7, 8, 9, 255, 0, 0, 0, 0, 255, 255, 255, 1, 50, 60, 70, 80}},
        {{"rgb8", PNG_COLOR_TYPE_RGB, 8, 3, false, false, false},
         {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {250, 251, 252, 0, 0, 0, 128, 64, 32}},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 250, 251, 252, 0, 0, 0, 128, 64, 32}},
        {{"rgb8_trns", PNG_COLOR_TYPE_RGB, 8, 3, false, true, true},
         {{1, 2, 3, 4, 5, 6, 1, 2, 3}, {9, 9, 9, 1, 2, 4, 0, 0, 0}},
         {1, 2, 3, 0, 4, 5, 6, 255, 1, 2, 3, 0, 9, 9, 9, 255, 1, 2, 4, 255, 0, 0, 0, 255}},
        {{"gray8", PNG_COLOR_TYPE_GRAY, 8, 1, false, false, false},
         {{0, 128, 255}, {1, 2, 3}},
         {0, 0, 0, 128, 128, 128, 255, 255, 255, 1, 1, 1, 2, 2, 2, 3, 3, 3}},
        {{"gray_alpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, 2, false, false, true},
         {{10, 0, 20, 127, 30, 255}, {40, 1, 50, 2, 60, 3}},
         {10, 10, 10, 0, 20, 20, 20, 127, 30, 30, 30, 255, 40, 40, 40, 1, 50, 50, 50, 2, 60, 60, 60, 3}},
        {{"gray1", PNG_COLOR_TYPE_GRAY, 1, 1, false, false, false},
         {{1, 0, 1}, {0, 1, 0}},
         {255, 255, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0}},
        {{"palette", PNG_COLOR_TYPE_PALETTE, 8, 1, true, false, false},
         {{0, 1, 2}, {3, 2, 1}},
         {10, 20, 30, 200, 100, 50, 0, 255, 0, 255, 255, 255, 0, 255, 0, 200, 100, 50}},
        {{"palette_trns", PNG_COLOR_TYPE_PALETTE, 8, 1, true, true, true},
         {{0, 1, 2}, {3, 2, 1}},
         {10,  20,  30,  255, 200, 100, 50, 128, 0,   255, 0,  0,
          255, 255, 255, 255, 0,   255, 0,  0,   200, 100, 50, 128}},
        {{"palette4", PNG_COLOR_TYPE_PALETTE, 4, 1, true, false, false},
         {{3, 0, 1}, {2, 2, 2}},
         {255, 255, 255, 10, 20, 30, 200, 100, 50, 0, 255, 0, 0, 255, 0, 0, 255, 0}},
        // 16-bit samples keep their high byte.
        {{"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, 4, false, false, true},
         {{0x1234, 0xff00, 0x00ff, 0x8080, 0, 0, 0, 0, 0xffff, 0xffff, 0xffff, 0xffff},
          {0x0100, 0x0200, 0x0300, 0x0400, 0xabcd, 0x1111, 0x2222, 0x3333, 1, 2, 3, 4}},
         {0x12, 0xff, 0x00, 0x80, 0,    0,    0,    0,    255, 255, 255, 255,
          1,    2,    3,    4,    0xab, 0x11, 0x22, 0x33, 0,   0,   0,   0}},
    };
}

TEST(Image, DecodesEveryColourTypeExactly) {
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.format.name);
        Bytes png = writeTestPng(c.format, c.rows);
        ASSERT_FALSE(png.empty());
        engine::Image img;
        ASSERT_TRUE(img.initWithImageData(png.data(), png.size()));
        EXPECT_EQ(img.getWidth(), 3);
        EXPECT_EQ(img.getHeight(), 2);
        EXPECT_EQ(img.hasAlpha(), c.format.expectAlpha);
        // Rows are packed without padding, giving 18 bytes for RGB and 24 for RGBA.
        EXPECT_EQ(img.getDataLen(), 3u * 2u * (c.format.expectAlpha ? 4u : 3u));
        EXPECT_FALSE(img.isPremultipliedAlpha());
        EXPECT_EQ(Bytes(img.getData(), img.getData() + img.getDataLen()), c.expected);
    }
}

TEST(Image, SaveAndReloadKeepsTheBytes) {
    testing_support::TempDir dir;
    // Alpha 0 pixels with colour must survive: nothing may premultiply them away.
    Bytes rgba = {255, 0, 0, 0, 1, 2, 3, 4, 200, 150, 100, 50, 9, 9, 9, 255};
    engine::Image img;
    ASSERT_TRUE(img.initWithRawData(rgba.data(), rgba.size(), 2, 2, 8));
    ASSERT_TRUE(img.saveToFile(dir.file("a.png")));

    engine::Image back;
    ASSERT_TRUE(back.initWithImageFile(dir.file("a.png")));
    EXPECT_TRUE(back.hasAlpha());
    EXPECT_EQ(Bytes(back.getData(), back.getData() + back.getDataLen()), rgba);

    // The flag drops the alpha channel and leaves the colours untouched: the fully transparent red
    // pixel is saved as plain 255, 0, 0.
    ASSERT_TRUE(img.saveToFile(dir.file("b.png"), true));
    engine::Image rgb;
    ASSERT_TRUE(rgb.initWithImageFile(dir.file("b.png")));
    EXPECT_FALSE(rgb.hasAlpha());
    EXPECT_EQ(Bytes(rgb.getData(), rgb.getData() + rgb.getDataLen()),
              (Bytes{255, 0, 0, 1, 2, 3, 200, 150, 100, 9, 9, 9}));
}

TEST(Image, RejectsBadInput) {
    engine::Image img;
    // Longer than the 8-byte PNG signature, so it has to be refused for its content and not for
    // its length.
    Bytes notPng = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_FALSE(img.initWithImageData(notPng.data(), notPng.size()));
    EXPECT_FALSE(img.initWithImageData(nullptr, 0));

    PngFormat format{"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, 4, false, false, true};
    Bytes png = writeTestPng(
        format, {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}});
    // The cuts hit different places. 20 bytes end inside the header chunk, which runs from byte 8
    // to 33, and dropping 13 bytes removes the 12-byte end chunk plus the last checksum byte of
    // the chunk before it.
    for (size_t cut : {png.size() / 2, png.size() - 13, size_t(20)}) {
        EXPECT_FALSE(img.initWithImageData(png.data(), cut)) << cut;
    }
    EXPECT_EQ(img.getData(), nullptr);
    EXPECT_FALSE(img.initWithImageFile("/nonexistent/dir/none.png"));

    Bytes raw(15, 0);
    EXPECT_FALSE(img.initWithRawData(raw.data(), raw.size(), 2, 2, 8));  // one byte short
    // With a width of 0 the required size would be 0 and 15 bytes would be enough, so the
    // dimension itself has to be refused.
    EXPECT_FALSE(img.initWithRawData(raw.data(), raw.size(), 0, 2, 8));
    EXPECT_FALSE(img.saveToFile("/nonexistent/dir/out.png"));
}

}  // namespace
