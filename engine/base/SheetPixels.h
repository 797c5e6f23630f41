#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

// The fast-loading form of a sprite sheet, written by the sheet packer next to the sheet's PNG:
// its premultiplied RGBA pixels compressed with zstd, which inflate at memory speed where the PNG
// takes a filter and inflate pass. The PNG stays the sheet's truth: the form records the size and
// CRC-32 of the PNG it was made from and is ignored unless they match the PNG being loaded.
namespace SheetPixels {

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

}  // namespace SheetPixels

}  // namespace engine
