/*
 * Stores premultiplied RGBA pixels in a file tied to the PNG they came from: a 20-byte header,
 * then bands of rows, each packed as its own zstd frame. The header's PNG length and CRC-32 let a
 * reader refuse a file made from other PNG bytes. Reader::open has to succeed first; it checks the
 * header and the frames' stated sizes without unpacking them. Reader::forEachBand then unpacks one
 * frame at a time for a callback, and read uses both to fill one whole buffer.
 */
#include "engine/base/SheetPixels.h"

#include <zlib.h>
#include <zstd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace engine {
namespace SheetPixels {

namespace {

constexpr char kMagic[4] = {'P', 'S', 'Z', '1'};
// Magic, width, height, PNG size, PNG CRC-32: little-endian 32-bit each.
constexpr std::size_t kHeaderSize = 20;

void put32(unsigned char* at, uint32_t v) {
    // Shifting fixes the byte order whatever the host's: 300 is stored as 44, 1, 0, 0.
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(v >> (8 * i));
}

uint32_t get32(const unsigned char* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

uint32_t crcOf(const unsigned char* data, std::size_t len) {
    uLong crc = crc32(0L, Z_NULL, 0);
    while (len > 0) {
        // zlib takes the length as a uInt, so a longer buffer is fed in pieces of at most 1 GiB,
        // each continuing the previous CRC.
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
    // A failed seek or ftell leaves size at -1 and ends here, before it could be cast to a huge
    // unsigned length.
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
    // The match is case-sensitive: a.png becomes a.rgba.zst, but a.PNG becomes a.PNG.rgba.zst.
    const bool png =
        pngPath.size() >= ext.size() && pngPath.compare(pngPath.size() - ext.size(), ext.size(), ext) == 0;
    return (png ? pngPath.substr(0, pngPath.size() - ext.size()) : pngPath) + ".rgba.zst";
}

// n counts texels, so px must hold n * 4 bytes; they are changed in place.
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
        // Adding 127 rounds to the nearest value: 101 at alpha 128 gives 13055 / 255 = 51, where
        // plain division would give 50.
        for (int c = 0; c < 3; ++c) px[c] = static_cast<unsigned char>((px[c] * a + 127) / 255);
    }
}

bool write(const std::string& path, const unsigned char* premultiplied, int width, int height,
           const unsigned char* png, std::size_t pngLen) {
    // The header has 32 bits for the PNG length, so a longer PNG can't be recorded.
    if (!premultiplied || width <= 0 || height <= 0 || !png || pngLen > UINT32_MAX) return false;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    std::vector<unsigned char> out(kHeaderSize);
    std::memcpy(out.data(), kMagic, 4);
    put32(&out[4], static_cast<uint32_t>(width));
    put32(&out[8], static_cast<uint32_t>(height));
    put32(&out[12], static_cast<uint32_t>(pngLen));
    put32(&out[16], crcOf(png, pngLen));
    // Each frame carries the checksum of its pixels, so a damaged file is refused, not drawn.
    std::unique_ptr<ZSTD_CCtx, std::size_t (*)(ZSTD_CCtx*)> context(ZSTD_createCCtx(), ZSTD_freeCCtx);
    // These parameters stay set on the context, so each ZSTD_compress2 call below uses them and
    // produces a complete frame.
    if (!context || ZSTD_isError(ZSTD_CCtx_setParameter(context.get(), ZSTD_c_compressionLevel, 19)) ||
        ZSTD_isError(ZSTD_CCtx_setParameter(context.get(), ZSTD_c_checksumFlag, 1))) {
        return false;
    }
    for (int row = 0; row < height; row += kBandRows) {
        // The last band takes whatever rows remain; if kBandRows were 64, a height of 150 would
        // give bands of 64, 64 and 22.
        const int rows = height - row < kBandRows ? height - row : kBandRows;
        const std::size_t raw = rowBytes * rows;
        const std::size_t at = out.size();
        // Grows by the worst case for this band, then shrinks to the real size below, so the next
        // frame starts right behind this one.
        out.resize(at + ZSTD_compressBound(raw));
        const std::size_t packed = ZSTD_compress2(context.get(), out.data() + at, out.size() - at,
                                                  premultiplied + rowBytes * row, raw);
        if (ZSTD_isError(packed)) return false;
        out.resize(at + packed);
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // fclose flushes buffered bytes and can fail on its own, so its result counts too. It stands
    // first so that the file is closed even after a short write.
    return std::fclose(f) == 0 && written;
}

bool read(const std::string& path, const unsigned char* png, std::size_t pngLen, int width, int height,
          std::vector<unsigned char>& rgba) {
    rgba.clear();
    Reader reader;
    if (!reader.open(path, png, pngLen, width, height)) return false;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    rgba.resize(rowBytes * height);
    const bool ok = reader.forEachBand([&](int row, int rows, const unsigned char* pixels) {
        std::memcpy(rgba.data() + rowBytes * row, pixels, rowBytes * rows);
    });
    // A bad frame may turn up after earlier bands were copied; clearing keeps the caller from
    // getting half a sheet.
    if (!ok) rgba.clear();
    return ok;
}

bool Reader::open(const std::string& path, const unsigned char* png, std::size_t pngLen, int width,
                  int height) {
    // An empty _form marks a reader with nothing open, so a failed open also drops the sheet
    // opened before.
    _form.clear();
    if (!png || width <= 0 || height <= 0) return false;
    std::vector<unsigned char> form;
    if (!readFile(path, form)) return false;
    const unsigned char* d = form.data();
    if (form.size() < kHeaderSize || std::memcmp(d, kMagic, 4) != 0) return false;
    // The CRC runs over the whole PNG, so it comes last, after the cheap comparisons have passed.
    if (get32(d + 4) != static_cast<uint32_t>(width) || get32(d + 8) != static_cast<uint32_t>(height) ||
        get32(d + 12) != pngLen || get32(d + 16) != crcOf(png, pngLen)) {
        return false;
    }
    // Every frame states its size: together they must make the sheet.
    unsigned long long content = 0;
    const unsigned char* in = d + kHeaderSize;
    std::size_t left = form.size() - kHeaderSize;
    while (left > 0) {
        const std::size_t frame = ZSTD_findFrameCompressedSize(in, left);
        if (ZSTD_isError(frame)) return false;
        const unsigned long long raw = ZSTD_getFrameContentSize(in, frame);
        if (raw == ZSTD_CONTENTSIZE_UNKNOWN || raw == ZSTD_CONTENTSIZE_ERROR) return false;
        content += raw;
        in += frame;
        left -= frame;
    }
    // A 100 by 50 sheet must add up to 20000 bytes.
    if (content != static_cast<unsigned long long>(width) * height * 4) return false;
    _form = std::move(form);
    _width = width;
    _height = height;
    return true;
}

bool Reader::forEachBand(const Band& band) const {
    if (_form.empty()) return false;
    const std::size_t rowBytes = static_cast<std::size_t>(_width) * 4;
    const unsigned char* in = _form.data() + kHeaderSize;
    std::size_t left = _form.size() - kHeaderSize;
    std::vector<unsigned char> pixels;
    // One context for every frame: each makes its own of some hundred kilobytes otherwise.
    std::unique_ptr<ZSTD_DCtx, std::size_t (*)(ZSTD_DCtx*)> context(ZSTD_createDCtx(), ZSTD_freeDCtx);
    if (!context) return false;
    int row = 0;
    while (left > 0 && row < _height) {
        const std::size_t frame = ZSTD_findFrameCompressedSize(in, left);
        if (ZSTD_isError(frame)) return false;
        const unsigned long long raw = ZSTD_getFrameContentSize(in, frame);
        // open checked only the total, so each frame must prove here that it holds whole rows and
        // no more than are left. At width 100 a row is 400 bytes, and a frame of 1000 is refused.
        if (raw == ZSTD_CONTENTSIZE_UNKNOWN || raw == ZSTD_CONTENTSIZE_ERROR || raw == 0 ||
            raw % rowBytes != 0 || raw / rowBytes > static_cast<unsigned long long>(_height - row)) {
            return false;
        }
        pixels.resize(static_cast<std::size_t>(raw));
        const std::size_t got = ZSTD_decompressDCtx(context.get(), pixels.data(), pixels.size(), in, frame);
        // A checksum mismatch shows up here as an error, before the band is handed out.
        if (ZSTD_isError(got) || got != raw) return false;
        const int rows = static_cast<int>(raw / rowBytes);
        // The buffer is reused for the next frame, so the callback must copy what it wants to
        // keep. Bands already delivered are not taken back if a later frame fails.
        band(row, rows, pixels.data());
        row += rows;
        in += frame;
        left -= frame;
    }
    // Rows and input must run out together; missing rows or a frame left over mean failure.
    return row == _height && left == 0;
}

}  // namespace SheetPixels
}  // namespace engine
