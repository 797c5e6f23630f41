#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace engine {

// The fast-loading form of a sprite sheet, written by the sheet packer next to the sheet's PNG:
// its premultiplied RGBA pixels compressed with zstd, which inflate at memory speed where the PNG
// takes a filter and inflate pass. The PNG stays the sheet's truth: the form records the size and
// CRC-32 of the PNG it was made from and is ignored unless they match the PNG being loaded.
// The pixels are a run of zstd frames of whole rows (kBandRows each but the last), so the sheet
// can go into its texture a band at a time without ever being held decoded as a whole.
namespace SheetPixels {

constexpr int kBandRows = 64;

// "dir/pulo.png" -> "dir/pulo.rgba.zst".
std::string pathFor(const std::string& pngPath);

// Premultiplies RGBA8 pixels in place, rounding as the texture upload does.
void premultiply(unsigned char* rgba, std::size_t pixels);

// Writes the form of `premultiplied` (width x height RGBA8) made from the PNG bytes `png`.
bool write(const std::string& path, const unsigned char* premultiplied, int width, int height,
           const unsigned char* png, std::size_t pngLen);

// The pixels of the form at `path` when it was made from exactly these PNG bytes and holds
// width x height pixels; false (and `rgba` empty) otherwise.
bool read(const std::string& path, const unsigned char* png, std::size_t pngLen, int width, int height,
          std::vector<unsigned char>& rgba);

// A form read and checked once, then inflated band by band as often as asked (each upload of
// the texture it fills).
class Reader {
public:
    // Takes `firstRow`, `rowCount` and the band's pixels (rowCount x width RGBA8, rows from the top).
    using Band = std::function<void(int firstRow, int rowCount, const unsigned char* pixels)>;

    // False when the form at `path` was not made from exactly these PNG bytes or does not hold
    // width x height pixels.
    bool open(const std::string& path, const unsigned char* png, std::size_t pngLen, int width, int height);
    // Hands every row to `band`, top to bottom, a frame's rows at a time; false when the pixels
    // are damaged or cut short (after the bands that were whole).
    bool forEachBand(const Band& band) const;

private:
    std::vector<unsigned char> _form;
    int _width = 0;
    int _height = 0;
};

}  // namespace SheetPixels

}  // namespace engine
