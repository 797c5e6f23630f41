/*
 * Decodes PNG data into tightly packed 8-bit RGB or RGBA rows and encodes such rows back to PNG,
 * using libpng with memory buffers on both sides. File loading resolves the path, reads all the
 * bytes and hands them to the in-memory decoder, which replaces the object's pixels only on
 * success. Errors inside libpng jump back to the setjmp of the running decodePNG or encodeRows,
 * which frees its resources and returns false. Allocation failures of the vectors arrive as
 * exceptions and are caught one level up.
 */
#include "engine/base/Image.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

// Outside input (downloaded puzzles) must not make us allocate without bound.
constexpr png_uint_32 kMaxSide = 16384;

// A read position over bytes that the caller owns and must keep alive during decoding. pos never
// passes len, so len - pos cannot wrap around.
struct MemoryReader {
    const unsigned char* data;
    std::size_t len;
    std::size_t pos;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // Comparing with the bytes left avoids the overflow that pos + count could have. png_error
    // does not return, so the copy is not reached with too little data.
    if (r->len - r->pos < count) {
        png_error(png, "read past end of data");
    }
    std::memcpy(out, r->data + r->pos, count);
    r->pos += count;
}

void writeToVector(png_structp png, png_bytep in, png_size_t count) {
    auto* v = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    // libpng delivers its output in pieces, so each one is appended to the vector given to
    // png_set_write_fn.
    v->insert(v->end(), in, in + count);
}

void flushNothing(png_structp) {}

// libpng requires that its error handler does not return; the jump goes to the setjmp in the
// function that created png.
void onPngError(png_structp png, png_const_charp msg) {
    log("png error: %s", msg);
    png_longjmp(png, 1);
}

// Replaces libpng's default handler, which would print warnings to stderr.
void onPngWarning(png_structp, png_const_charp) {}

// Decodes into `out`; POD locals only, because libpng leaves through longjmp.
bool decodePNG(const unsigned char* data, std::size_t len, std::vector<unsigned char>* out, int* width,
               int* height, bool* alpha) {
    if (!data || len < 8 || png_sig_cmp(data, 0, 8) != 0) {
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // Volatile because it is assigned after setjmp: without it the value would be indeterminate
    // after the jump, and delete[] needs the real pointer. Null is fine if the jump comes earlier.
    png_bytep* volatile rows = nullptr;
    // Starts at 0 although the signature was already checked, because libpng expects to read those
    // eight bytes itself.
    MemoryReader reader{data, len, 0};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        delete[] rows;
        return false;
    }
    // Must come before png_read_info, so that an oversized header is refused before memory is
    // reserved for its pixels.
    png_set_user_limits(png, kMaxSide, kMaxSide);
#ifdef PNG_IGNORE_ADLER32
    // Every chunk's CRC is still checked; the stream's Adler-32 over the whole decoded image
    // guards nothing more and costs a pass over every byte.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_set_read_fn(png, &reader, readFromMemory);
    png_read_info(png, info);

    png_uint_32 w = png_get_image_width(png, info);
    png_uint_32 h = png_get_image_height(png, info);
    int colorType = png_get_color_type(png, info);
    int depth = png_get_bit_depth(png, info);

    // These settings bring each colour type to 8-bit RGB or RGBA. A palette image with a tRNS
    // chunk becomes RGBA, and a 1-bit grey one is widened to 8 bits and then spread over three
    // channels.
    if (depth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (depth < 8) png_set_packing(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    // Applies the settings above to info; only after this do the row size and channel count
    // describe the converted pixels.
    png_read_update_info(png, info);

    png_size_t rowBytes = png_get_rowbytes(png, info);
    int channels = png_get_channels(png, info);
    // Rows must have no padding, since users of the buffer compute offsets from the width: 100 RGB
    // pixels must take exactly 300 bytes.
    if ((channels != 3 && channels != 4) || rowBytes != static_cast<png_size_t>(w) * channels) {
        png_error(png, "unexpected pixel layout");
    }
    out->resize(static_cast<std::size_t>(rowBytes) * h);
    rows = new (std::nothrow) png_bytep[h];
    if (!rows) png_error(png, "out of memory");
    for (png_uint_32 y = 0; y < h; ++y) {
        // The row pointers lead into the output vector, so it must not be resized until the image
        // has been read.
        rows[y] = out->data() + y * rowBytes;
    }
    // An interlaced image fills its rows over several passes, so all of them must be reachable at
    // once.
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    delete[] rows;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    *alpha = channels == 4;
    return true;
}

// dstChannels must not exceed srcChannels, since each pixel copies dstChannels bytes from its
// source; encodePNG chooses the two accordingly.
bool encodeRows(const unsigned char* pixels, int width, int height, int srcChannels, int dstChannels,
                std::vector<unsigned char>* out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    unsigned char* volatile row = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        delete[] row;
        return false;
    }
    png_set_write_fn(png, out, writeToVector, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 dstChannels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    row = new (std::nothrow) unsigned char[static_cast<std::size_t>(width) * dstChannels];
    if (!row) png_error(png, "out of memory");
    for (int y = 0; y < height; ++y) {
        const unsigned char* src = pixels + static_cast<std::size_t>(y) * width * srcChannels;
        if (srcChannels == dstChannels) {
            std::memcpy(row, src, static_cast<std::size_t>(width) * dstChannels);
        } else {
            // Drops the alpha byte: from RGBA to RGB, pixel 2 is read at byte 8 and written at
            // byte 6.
            for (int x = 0; x < width; ++x) {
                std::memcpy(row + x * dstChannels, src + x * srcChannels,
                            static_cast<std::size_t>(dstChannels));
            }
        }
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    delete[] row;
    return true;
}

}  // namespace

bool Image::initWithImageFile(const std::string& path) {
    std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    // The path lookup also finds directories, so the check for a regular file is needed as well.
    if (fullPath.empty() || !FileUtils::getInstance()->isFileExist(fullPath)) {
        log("Image: cannot open %s", path.c_str());
        return false;
    }
    Data bytes = FileUtils::getInstance()->getDataFromFile(fullPath);
    if (!initWithImageData(bytes.data(), bytes.size())) {
        log("Image: cannot decode %s", fullPath.c_str());
        return false;
    }
    _filePath = fullPath;
    return true;
}

bool Image::initWithImageData(const unsigned char* data, std::size_t len) {
    // Decoding into locals leaves the current image as it was when the data turns out to be
    // broken.
    std::vector<unsigned char> pixels;
    int w = 0, h = 0;
    bool alpha = false;
    bool ok = false;
    try {
        ok = decodePNG(data, len, &pixels, &w, &h, &alpha);
    } catch (const std::bad_alloc&) {
        log("Image: out of memory while decoding");
        ok = false;
    }
    if (!ok) return false;
    _data.swap(pixels);
    _width = w;
    _height = h;
    _format = alpha ? Format::RGBA8888 : Format::RGB888;
    // PNG stores colours that are not multiplied by alpha.
    _premultiplied = false;
    return true;
}

// Needs just the first 24 bytes: 8 of signature, 4 of length, 4 of type and 4 each for width and
// height. No CRC is checked and no pixel is decoded, so a damaged file can still give a size.
bool Image::readPNGSize(const unsigned char* data, std::size_t len, int* width, int* height) {
    // Signature, then the IHDR chunk: length, type, width and height big-endian.
    if (!data || len < 24 || png_sig_cmp(data, 0, 8) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0)
        return false;
    // The bytes 00 00 02 00 give 512.
    auto be32 = [data](std::size_t at) {
        return (png_uint_32(data[at]) << 24) | (png_uint_32(data[at + 1]) << 16) |
               (png_uint_32(data[at + 2]) << 8) | png_uint_32(data[at + 3]);
    };
    const png_uint_32 w = be32(16), h = be32(20);
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

// Hands the pixels over by swapping, without a copy, and leaves this image empty. The former
// contents of out are discarded.
void Image::takeData(std::vector<unsigned char>& out) {
    out.clear();
    out.swap(_data);
    _width = 0;
    _height = 0;
    _format = Format::NONE;
}

bool Image::initWithRawData(const unsigned char* data, std::size_t len, int width, int height,
                            int bitsPerComponent, bool preMulti) {
    if (!data || width <= 0 || height <= 0 || bitsPerComponent != 8) return false;
    // Four bytes per pixel are assumed, so 2 x 2 needs 16; bytes beyond that are ignored. The
    // casts come before the multiplication, which could overflow an int.
    std::size_t need = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    if (len < need) return false;
    _data.assign(data, data + need);
    _width = width;
    _height = height;
    _format = Format::RGBA8888;
    _premultiplied = preMulti;
    return true;
}

bool Image::encodePNG(const unsigned char* pixels, int width, int height, bool hasAlpha, bool isToRGB,
                      std::vector<unsigned char>& out) {
    out.clear();
    if (!pixels || width <= 0 || height <= 0) return false;
    int src = hasAlpha ? 4 : 3;
    // Alpha is written only if the source has it and the caller did not ask for RGB.
    int dst = (hasAlpha && !isToRGB) ? 4 : 3;
    try {
        return encodeRows(pixels, width, height, src, dst, &out);
    } catch (const std::bad_alloc&) {
        log("Image: out of memory while encoding");
        return false;
    }
}

bool Image::saveToFile(const std::string& path, bool isToRGB) const {
    std::vector<unsigned char> png;
    // Encoding comes before fopen, which truncates the file, so a failed encoding leaves an
    // existing file intact.
    if (!encodePNG(getData(), _width, _height, hasAlpha(), isToRGB, png)) {
        log("Image: cannot encode %s", path.c_str());
        return false;
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        log("Image: cannot write %s", path.c_str());
        return false;
    }
    bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // fclose writes out what is still buffered, so a full disk may show up only here. It stands
    // first in the condition so that it runs after a failed fwrite too.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) log("Image: cannot write %s", path.c_str());
    return ok;
}

}  // namespace engine
