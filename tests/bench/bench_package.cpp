// Opening a package of 100 puzzles of 30 x 30 with every picture, against the floor: inflating
// and decoding the same entries in a tight loop.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "Classes/Package.h"
#include "Classes/PackagePassword.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/ZipFile.h"
#include "tools/pkgtool/PackageArchive.h"

namespace {

const char* const kName = "bench_pkg";
constexpr int kPuzzles = 100;
constexpr int kSide = 30;

std::string key(int i) { return "30_p" + std::to_string(i); }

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

// The floor: the index and every picture inflated, decrypted and decoded, nothing else.
void BM_InflateAndDecodeFloor(benchmark::State& state) {
    const std::string path = setup().dir + kName + ".pkg";
    const std::string password = PackagePassword::derive(kName);
    for (auto _ : state) {
        engine::ZipFile zip(path);
        long size = 0;
        std::free(zip.getFileData("index.json", password, &size));
        for (int i = 0; i < kPuzzles; ++i) {
            unsigned char* data = zip.getFileData(key(i) + ".png", password, &size);
            engine::Image* image = new engine::Image();
            if (!data || !image->initWithImageData(data, size_t(size))) state.SkipWithError("bad entry");
            std::free(data);
            image->release();
        }
    }
}
BENCHMARK(BM_InflateAndDecodeFloor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
