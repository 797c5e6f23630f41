// sheetpack: packs frame PNGs into one sprite-sheet texture and writes its plist (format 2).
//
//   sheetpack OUT.plist OUT.png NAME=FRAME.png [NAME=FRAME.png ...]
//
// Frames are neither trimmed nor rotated. Shelf packing, tallest first, 2 px between frames; each
// frame's border pixels are copied one pixel outwards so linear filtering at a frame's edge never
// picks up a neighbour or transparent padding.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/Image.h"
#include "engine/base/Plist.h"
#include "engine/base/SheetPixels.h"
#include "engine/base/Value.h"

namespace {

struct Frame {
    std::string name;
    std::string path;
    int w = 0;
    int h = 0;
    int x = 0;
    int y = 0;
    std::vector<unsigned char> rgba;
};

constexpr int kPadding = 2;
constexpr int kMargin = 1;

bool readPng(Frame& f) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, f.path.c_str())) {
        std::fprintf(stderr, "sheetpack: cannot read %s: %s\n", f.path.c_str(), img.message);
        return false;
    }
    img.format = PNG_FORMAT_RGBA;
    f.w = static_cast<int>(img.width);
    f.h = static_cast<int>(img.height);
    f.rgba.resize(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, f.rgba.data(), 0, nullptr)) {
        std::fprintf(stderr, "sheetpack: cannot decode %s: %s\n", f.path.c_str(), img.message);
        png_image_free(&img);
        return false;
    }
    return true;
}

// Places frames on shelves of the given width; returns the used height, or -1 when a frame is wider.
int shelfPack(std::vector<Frame*>& order, int width) {
    int x = kMargin, y = kMargin, shelfH = 0;
    for (Frame* f : order) {
        if (f->w + 2 * kMargin > width) return -1;
        if (x + f->w + kMargin > width) {
            y += shelfH + kPadding;
            x = kMargin;
            shelfH = 0;
        }
        f->x = x;
        f->y = y;
        x += f->w + kPadding;
        shelfH = std::max(shelfH, f->h);
    }
    return y + shelfH + kMargin;
}

void blit(std::vector<unsigned char>& sheet, int sheetW, int sheetH, const Frame& f) {
    auto put = [&](int sx, int sy, int fx, int fy) {
        if (sx < 0 || sy < 0 || sx >= sheetW || sy >= sheetH) return;
        std::memcpy(&sheet[(static_cast<size_t>(sy) * sheetW + sx) * 4],
                    &f.rgba[(static_cast<size_t>(fy) * f.w + fx) * 4], 4);
    };
    for (int sy = f.y - 1; sy <= f.y + f.h; ++sy) {
        for (int sx = f.x - 1; sx <= f.x + f.w; ++sx) {
            put(sx, sy, std::clamp(sx - f.x, 0, f.w - 1), std::clamp(sy - f.y, 0, f.h - 1));
        }
    }
}

std::string baseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string rectText(int x, int y, int w, int h) {
    return "{{" + std::to_string(x) + "," + std::to_string(y) + "},{" + std::to_string(w) + "," +
           std::to_string(h) + "}}";
}

std::string sizeText(int w, int h) {
    return "{" + std::to_string(w) + "," + std::to_string(h) + "}";
}

// The sheet's plist goes through the engine's own writer, the same format the game reads.
bool writePlist(const std::string& path, const std::vector<Frame>& frames, int w, int h,
                const std::string& textureName) {
    engine::ValueMap frameMap;
    for (const Frame& f : frames) {
        engine::ValueMap entry;
        entry["frame"] = rectText(f.x, f.y, f.w, f.h);
        entry["offset"] = "{0,0}";
        entry["rotated"] = false;
        entry["sourceColorRect"] = rectText(0, 0, f.w, f.h);
        entry["sourceSize"] = sizeText(f.w, f.h);
        frameMap[f.name] = entry;
    }
    engine::ValueMap metadata;
    metadata["format"] = 2;
    metadata["size"] = sizeText(w, h);
    metadata["textureFileName"] = textureName;
    engine::ValueMap root;
    root["frames"] = frameMap;
    root["metadata"] = metadata;

    const std::string text = engine::Plist::write(root);
    FILE* out = std::fopen(path.c_str(), "w");
    if (!out) {
        std::fprintf(stderr, "sheetpack: cannot write %s\n", path.c_str());
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    return std::fclose(out) == 0 && written;
}

// The form the game loads at memory speed, made from the PNG as written and decoded by the
// game's own decoder, so the two can never disagree.
bool writeFastForm(const std::string& pngPath) {
    FILE* in = std::fopen(pngPath.c_str(), "rb");
    std::vector<unsigned char> png;
    if (in) {
        unsigned char buf[65536];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;)
            png.insert(png.end(), buf, buf + n);
        std::fclose(in);
    }
    engine::Image image;
    int w = 0, h = 0;
    if (!engine::Image::readPNGSize(png.data(), png.size(), &w, &h) ||
        !image.initWithImageData(png.data(), png.size()) || !image.hasAlpha()) {
        std::fprintf(stderr, "sheetpack: cannot read back %s\n", pngPath.c_str());
        return false;
    }
    std::vector<unsigned char> rgba;
    image.takeData(rgba);
    engine::SheetPixels::premultiply(rgba.data(), rgba.size() / 4);
    const std::string path = engine::SheetPixels::pathFor(pngPath);
    if (!engine::SheetPixels::write(path, rgba.data(), w, h, png.data(), png.size())) {
        std::fprintf(stderr, "sheetpack: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: sheetpack OUT.plist OUT.png NAME=FRAME.png...\n");
        return 2;
    }
    const std::string plistPath = argv[1];
    const std::string pngPath = argv[2];

    std::vector<Frame> frames;
    for (int i = 3; i < argc; ++i) {
        std::string arg = argv[i];
        size_t eq = arg.find('=');
        if (eq == std::string::npos || eq == 0) {
            std::fprintf(stderr, "sheetpack: bad frame argument %s\n", arg.c_str());
            return 2;
        }
        Frame f;
        f.name = arg.substr(0, eq);
        f.path = arg.substr(eq + 1);
        if (!readPng(f)) return 1;
        frames.push_back(std::move(f));
    }
    std::sort(frames.begin(), frames.end(), [](const Frame& a, const Frame& b) { return a.name < b.name; });
    for (size_t i = 1; i < frames.size(); ++i) {
        if (frames[i].name == frames[i - 1].name) {
            std::fprintf(stderr, "sheetpack: frame %s given twice\n", frames[i].name.c_str());
            return 2;
        }
    }

    std::vector<Frame*> order;
    order.reserve(frames.size());
    for (Frame& f : frames) order.push_back(&f);
    std::stable_sort(order.begin(), order.end(),
                     [](const Frame* a, const Frame* b) { return a->h != b->h ? a->h > b->h : a->w > b->w; });

    // The smallest square-ish sheet: the width whose packing gives the smallest longer side.
    int bestW = -1, bestH = 0;
    for (int w = 64; w <= 4096; w *= 2) {
        int h = shelfPack(order, w);
        if (h < 0) continue;
        if (bestW < 0 || std::max(w, h) < std::max(bestW, bestH)) {
            bestW = w;
            bestH = h;
        }
    }
    if (bestW < 0) {
        std::fprintf(stderr, "sheetpack: frames do not fit a 4096-wide sheet\n");
        return 1;
    }
    shelfPack(order, bestW);

    std::vector<unsigned char> sheet(static_cast<size_t>(bestW) * bestH * 4, 0);
    for (const Frame& f : frames) blit(sheet, bestW, bestH, f);

    png_image out;
    std::memset(&out, 0, sizeof out);
    out.version = PNG_IMAGE_VERSION;
    out.width = static_cast<png_uint_32>(bestW);
    out.height = static_cast<png_uint_32>(bestH);
    out.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&out, pngPath.c_str(), 0, sheet.data(), 0, nullptr)) {
        std::fprintf(stderr, "sheetpack: cannot write %s: %s\n", pngPath.c_str(), out.message);
        return 1;
    }
    if (!writeFastForm(pngPath)) return 1;
    if (!writePlist(plistPath, frames, bestW, bestH, baseName(pngPath))) return 1;
    std::printf("sheetpack: %zu frames into %s (%dx%d)\n", frames.size(), baseName(pngPath).c_str(), bestW,
                bestH);
    return 0;
}
