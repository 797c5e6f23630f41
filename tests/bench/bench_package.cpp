// Opening a package of 100 puzzles of 30 x 30 with every picture, against the floor: reading,
// inflating and decoding the same entries in a tight loop with the libraries alone.
#include <benchmark/benchmark.h>
#include <png.h>
#include <stdlib.h>
#include <unzip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "Classes/Package.h"
#include "Classes/logic/PackagePassword.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Image.h"
#include "engine/base/Log.h"
#include "engine/base/ZipCrypto.h"
#include "tools/pkgtool/PackageArchive.h"

namespace {

const char* const kName = "bench_pkg";
constexpr int kPuzzles = 100;
constexpr int kSide = 30;

std::string key(int i) {
    return "30_p" + std::to_string(i);
}

// Writes the package into a fresh writable directory once; the asset root stays the build's.
struct Setup {
    std::string dir;
    Setup() {
        engine::setLogSink([](const std::string&) {});  // timing lines would swamp the output
        char tmpl[] = "/tmp/pulo-bench-XXXXXX";
        dir = std::string(mkdtemp(tmpl)) + "/";
        std::string src = dir + "src/";
        std::filesystem::create_directories(src);
        auto* files = engine::FileUtils::getInstance();
        files->setAssetRoot(PULO_ASSET_DIR);
        std::mt19937 rng(1);
        std::string index = "{\"en\": {\"__pkg_name__\": \"Bench\"";
        std::vector<unsigned char> rgba(kSide * kSide * 4);
        std::vector<unsigned char> png;
        for (int i = 0; i < kPuzzles; ++i) {
            for (int c = 0; c < kSide * kSide; ++c) rgba[c * 4 + 3] = (rng() % 2) ? 255 : 0;
            engine::Image::encodePNG(rgba.data(), kSide, kSide, true, false, png);
            files->writeDataToFile(png.data(), png.size(), src + key(i) + ".png");
            index += ", \"" + key(i) + "\": \"Puzzle " + std::to_string(i) + "\"";
        }
        index += "}}";
        files->writeStringToFile(index, src + "index.json");
        files->writeDataToFile(png.data(), png.size(), src + "icon.png");
        files->writeDataToFile(png.data(), png.size(), src + "icon_pressed.png");
        pkgtool::BuildOptions options;
        options.password = PackagePassword::derive(kName);
        files->setWritablePath(dir);
        if (!pkgtool::buildPackage(src, dir + kName + ".pkg", options)) std::abort();
    }
    ~Setup() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

void BM_OpenPackageWithPictures(benchmark::State& state) {
    setup();
    for (auto _ : state) {
        Package p(kName, false);
        if (p.getState() != Package::LoadState::WITH_IMAGES) state.SkipWithError("not loaded");
        benchmark::DoNotOptimize(p._puzzles.data());
    }
}
BENCHMARK(BM_OpenPackageWithPictures)->Unit(benchmark::kMillisecond);

// The current entry of the open archive through minizip's raw read (the stored bytes), decrypted (the
// system's minizip is built without decryption; the cipher is the format's, not an overhead) and
// inflated by zlib; empty on failure.
std::vector<unsigned char> readEntry(unzFile zip, const unz_file_info64& info, const std::string& password) {
    std::vector<unsigned char> out;
    int method = 0, level = 0;
    if (info.compressed_size < engine::ZipCrypto::kHeaderSize ||
        unzOpenCurrentFile2(zip, &method, &level, 1) != UNZ_OK) {
        return out;
    }
    std::vector<unsigned char> raw(static_cast<std::size_t>(info.compressed_size));
    const int n = unzReadCurrentFile(zip, raw.data(), static_cast<unsigned>(raw.size()));
    unzCloseCurrentFile(zip);
    if (n != static_cast<int>(raw.size())) return out;
    engine::ZipCrypto(password).decrypt(raw.data(), raw.size());
    const std::size_t skip = engine::ZipCrypto::kHeaderSize;
    if (method == 0) return std::vector<unsigned char>(raw.begin() + skip, raw.end());
    out.resize(static_cast<std::size_t>(info.uncompressed_size));
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return {};
    z.next_in = raw.data() + skip;
    z.avail_in = static_cast<uInt>(raw.size() - skip);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int status = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    if (status != Z_STREAM_END) out.clear();
    return out;
}

// The archive file in memory for minizip: the floor pays no stdio per seek either.
struct InMemory {
    std::string bytes;
    ZPOS64_T at = 0;
};
zlib_filefunc64_def inMemory(InMemory& m) {
    zlib_filefunc64_def io{};
    io.opaque = &m;
    io.zopen64_file = [](voidpf opaque, const void*, int) -> voidpf { return opaque; };
    io.zread_file = [](voidpf, voidpf s, void* buf, uLong size) -> uLong {
        auto& m = *static_cast<InMemory*>(s);
        const uLong n = static_cast<uLong>(std::min<ZPOS64_T>(size, m.bytes.size() - m.at));
        std::copy_n(m.bytes.data() + m.at, n, static_cast<char*>(buf));
        m.at += n;
        return n;
    };
    io.zwrite_file = [](voidpf, voidpf, const void*, uLong) -> uLong { return 0; };
    io.ztell64_file = [](voidpf, voidpf s) -> ZPOS64_T { return static_cast<InMemory*>(s)->at; };
    io.zseek64_file = [](voidpf, voidpf s, ZPOS64_T offset, int origin) -> long {
        auto& m = *static_cast<InMemory*>(s);
        const ZPOS64_T from = origin == ZLIB_FILEFUNC_SEEK_SET   ? 0
                              : origin == ZLIB_FILEFUNC_SEEK_CUR ? m.at
                                                                 : m.bytes.size();
        if (from + offset > m.bytes.size()) return -1;
        m.at = from + offset;
        return 0;
    };
    io.zclose_file = [](voidpf, voidpf) { return 0; };
    io.zerror_file = [](voidpf, voidpf) { return 0; };
    return io;
}

// The floor, with none of the project's own archive, image or JSON code: the index and every
// picture read through minizip, inflated by zlib and decoded to RGBA by libpng, nothing else.
void BM_InflateAndDecodeFloor(benchmark::State& state) {
    const std::string path = setup().dir + kName + ".pkg";
    const std::string password = PackagePassword::derive(kName);
    for (auto _ : state) {
        InMemory file;
        std::ifstream in(path, std::ios::binary);
        file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        zlib_filefunc64_def io = inMemory(file);
        unzFile zip = unzOpen2_64(path.c_str(), &io);
        if (!zip) {
            state.SkipWithError("cannot open");
            return;
        }
        // One pass over the entries in archive order: the index, the pictures, the icons.
        int pictures = 0;
        for (int err = unzGoToFirstFile(zip); err == UNZ_OK; err = unzGoToNextFile(zip)) {
            char name[256];
            unz_file_info64 info;
            if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
                break;
            const std::string entry(name);
            std::vector<unsigned char> data = readEntry(zip, info, password);
            if (entry.size() < 4 || entry.compare(entry.size() - 4, 4, ".png") != 0 ||
                entry.rfind("icon", 0) == 0) {
                benchmark::DoNotOptimize(data.data());
                continue;
            }
            png_image image{};
            image.version = PNG_IMAGE_VERSION;
            bool ok = !data.empty() && png_image_begin_read_from_memory(&image, data.data(), data.size());
            std::vector<unsigned char> rgba;
            if (ok) {
                image.format = PNG_FORMAT_RGBA;
                rgba.resize(PNG_IMAGE_SIZE(image));
                ok = png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr);
            }
            png_image_free(&image);
            if (!ok) state.SkipWithError("bad entry");
            benchmark::DoNotOptimize(rgba.data());
            ++pictures;
        }
        if (pictures != kPuzzles) state.SkipWithError("pictures missing");
        unzClose(zip);
    }
}
BENCHMARK(BM_InflateAndDecodeFloor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
