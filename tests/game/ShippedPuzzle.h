#pragma once

#include <string>

#include "Classes/Package.h"
#include "engine/base/Image.h"

namespace testing_support {

// The picture of a puzzle of a package that comes with the app, through the package reader
// (autoreleased, so it outlives the package; null when it cannot be read).
inline engine::Image* loadShippedPuzzle(const std::string& package, const std::string& puzzle) {
    Package pkg(package, true);
    Package::Puzzle* p = pkg.loadImage(puzzle);
    if (!p || !p->image) return nullptr;
    engine::Image* image = p->image;
    image->retain();
    image->autorelease();
    return image;
}

}  // namespace testing_support
