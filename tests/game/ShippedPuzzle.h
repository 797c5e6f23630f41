#pragma once

#include <cstdlib>
#include <string>

#include "Classes/PackagePassword.h"
#include "engine/Image.h"
#include "engine/ZipFile.h"

namespace testing_support {

// The picture of a puzzle of a package that comes with the app, read from the built archive
// (autoreleased; null when the archive or the entry cannot be read). Stands in for the package
// reader until screens get their pictures from it.
inline engine::Image* loadShippedPuzzle(const std::string& package, const std::string& puzzle) {
    engine::ZipFile zip(std::string(PULO_ASSET_DIR) + "/packages/" + package + ".pkg");
    long size = 0;
    unsigned char* data = zip.getFileData(puzzle + ".png", PackagePassword::derive(package), &size);
    if (!data) return nullptr;
    auto* image = new engine::Image();
    bool ok = image->initWithImageData(data, static_cast<size_t>(size));
    std::free(data);
    if (!ok) {
        image->release();
        return nullptr;
    }
    image->autorelease();
    return image;
}

}  // namespace testing_support
