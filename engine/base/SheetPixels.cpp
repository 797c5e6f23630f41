#include "engine/base/SheetPixels.h"

#include <zlib.h>
#include <zstd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace engine {
namespace SheetPixels {

namespace {

constexpr char kMagic[4] = {'P', 'S', 'Z', '1'};
// Magic, width, height, PNG size, PNG CRC-32: little-endian 32-bit each.
constexpr std::size_t kHeaderSize = 20;

void put32(unsigned char* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(v >> (8 * i));
}

uint32_t get32(const unsigned char* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

uint32_t crcOf(const unsigned char* data, std::size_t len) {
    uLong crc = crc32(0L, Z_NULL, 0);
    while (len > 0) {
        const uInt n = len > 0x40000000u ? 0x40000000u : static_cast<uInt>(len);
        crc = crc32(crc, data, n);
        data += n;
        len -= n;
    }
    return static_cast<uint32_t>(crc);
}

// Plain stdio: the sheet's worker thread reads the form while the main thread uses the engine's
// file utilities.
bool readFile(const std::string& path, std::vector<unsigned char>& out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(f) : -1;
    ok = size >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        out.resize(static_cast<std::size_t>(size));
        ok = std::fread(out.data(), 1, out.size(), f) == out.size();
    }
    std::fclose(f);
    return ok;
}

}  // namespace

std::string pathFor(const std::string& pngPath) {
    const std::string ext = ".png";
    const bool png =
        pngPath.size() >= ext.size() && pngPath.compare(pngPath.size() - ext.size(), ext.size(), ext) == 0;
    return (png ? pngPath.substr(0, pngPath.size() - ext.size()) : pngPath) + ".rgba.zst";
}

void premultiply(unsigned char* px, std::size_t n) {
    // Opaque and clear texels, most of a sprite sheet, keep their bytes or become 0 as the
    // formula gives them.
    for (std::size_t i = 0; i < n; ++i, px += 4) {
        const unsigned a = px[3];
        if (a == 255) continue;
        if (a == 0) {
            px[0] = px[1] = px[2] = 0;
            continue;
        }
        for (int c = 0; c < 3; ++c) px[c] = static_cast<unsigned char>((px[c] * a + 127) / 255);
    }
}

bool write(const std::string& path, const unsigned char* premultiplied, int width, int height,
           const unsigned char* png, std::size_t pngLen) {
    if (!premultiplied || width <= 0 || height <= 0 || !png || pngLen > UINT32_MAX) return false;
    const std::size_t raw = static_cast<std::size_t>(width) * height * 4;
    std::vector<unsigned char> out(kHeaderSize + ZSTD_compressBound(raw));
    std::memcpy(out.data(), kMagic, 4);
    put32(&out[4], static_cast<uint32_t>(width));
    put32(&out[8], static_cast<uint32_t>(height));
    put32(&out[12], static_cast<uint32_t>(pngLen));
    put32(&out[16], crcOf(png, pngLen));
    const std::size_t packed =
        ZSTD_compress(out.data() + kHeaderSize, out.size() - kHeaderSize, premultiplied, raw, 19);
    if (ZSTD_isError(packed)) return false;
    out.resize(kHeaderSize + packed);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && written;
}

bool read(const std::string& path, const unsigned char* png, std::size_t pngLen, int width, int height,
          std::vector<unsigned char>& rgba) {
    rgba.clear();
    if (!png || width <= 0 || height <= 0) return false;
    std::vector<unsigned char> form;
    if (!readFile(path, form)) return false;
    const unsigned char* d = form.data();
    if (form.size() < kHeaderSize || std::memcmp(d, kMagic, 4) != 0) return false;
    if (get32(d + 4) != static_cast<uint32_t>(width) || get32(d + 8) != static_cast<uint32_t>(height) ||
        get32(d + 12) != pngLen || get32(d + 16) != crcOf(png, pngLen)) {
        return false;
    }
    const std::size_t raw = static_cast<std::size_t>(width) * height * 4;
    const unsigned long long content = ZSTD_getFrameContentSize(d + kHeaderSize, form.size() - kHeaderSize);
    if (content != raw) return false;
    rgba.resize(raw);
    const std::size_t got = ZSTD_decompress(rgba.data(), raw, d + kHeaderSize, form.size() - kHeaderSize);
    if (ZSTD_isError(got) || got != raw) {
        rgba.clear();
        return false;
    }
    return true;
}

}  // namespace SheetPixels
}  // namespace engine
