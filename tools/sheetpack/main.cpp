// sheetpack: packs frame PNGs into a sprite sheet's textures and writes its plist (format 2).
//
//   sheetpack OUT.plist OUT.png NAME=FRAME.png [NAME=FRAME.png ...] [--page OUT2.png NAME=FRAME.png ...]
//
// Frames after `--page` go into a texture of their own (a page); the plist's metadata names the
// first texture, and each frame on a later page names its page's file in its own
// "textureFileName". A page is loaded with the sheet but uploaded only when one of its frames is
// first drawn, so frames that the first screens never show can wait in a page of their own.
//
// Frames are neither trimmed nor rotated. Skyline packing, tallest first, 2 px between frames;
// each frame's border pixels are copied one pixel outwards so linear filtering at a frame's edge
// never picks up a neighbour or transparent padding.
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
    std::string page;  // the texture file (base name) the frame is packed into
    std::string path;
    int w = 0;
    int h = 0;
    int x = 0;
    int y = 0;
    std::vector<unsigned char> rgba;
};

constexpr int kMargin = 1;  // the copied border around each frame

bool readPng(Frame& f) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, f.path.c_str())) {
        std::fprintf(stderr, "sheetpack: cannot read %s: %s\n", f.path.c_str(), img.message);
        return false;
    }
    // The format has to be set before PNG_IMAGE_SIZE, which computes the buffer size from it.
    // Whatever the file's own pixel type, libpng converts to 4 bytes per pixel.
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

// Places frames bottom-left on a skyline of the given width: each goes where its top ends lowest
// (then leftmost), on the cells of the skyline it covers. A frame takes a cell one pixel larger on
// every side for its copied border, so frames are 2 px apart and 1 px off the sheet's edges.
// Returns the used height, or -1 when a frame is wider than the sheet.
int skylinePack(std::vector<Frame*>& order, int width) {
    struct Segment {
        int x, y, w;
    };
    std::vector<Segment> sky{{0, 0, width}};
    int height = 0;
    for (Frame* f : order) {
        const int cw = f->w + 2 * kMargin, ch = f->h + 2 * kMargin;
        if (cw > width) return -1;
        int bestTop = -1, bestX = 0, bestY = 0;
        std::size_t bestIndex = 0;
        for (std::size_t i = 0; i < sky.size(); ++i) {
            if (sky[i].x + cw > width) break;
            // The cell rests on the highest segment it spans.
            int y = 0, spanned = 0;
            for (std::size_t j = i; j < sky.size() && spanned < cw; ++j) {
                y = std::max(y, sky[j].y);
                spanned += sky[j].w;
            }
            const int top = y + ch;
            if (bestTop < 0 || top < bestTop || (top == bestTop && sky[i].x < bestX)) {
                bestTop = top;
                bestX = sky[i].x;
                bestY = y;
                bestIndex = i;
            }
        }
        f->x = bestX + kMargin;
        f->y = bestY + kMargin;
        height = std::max(height, bestTop);
        // The new segment replaces what it covers; a segment it covers only in part keeps the rest.
        std::vector<Segment> next(sky.begin(), sky.begin() + static_cast<std::ptrdiff_t>(bestIndex));
        next.push_back({bestX, bestTop, cw});
        const int end = bestX + cw;
        for (std::size_t j = bestIndex; j < sky.size(); ++j) {
            const int segEnd = sky[j].x + sky[j].w;
            if (segEnd <= end) continue;
            const int from = std::max(sky[j].x, end);
            next.push_back({from, sky[j].y, segEnd - from});
        }
        // Neighbours at one height become one segment.
        sky.clear();
        for (const Segment& g : next) {
            if (!sky.empty() && sky.back().y == g.y) {
                sky.back().w += g.w;
            } else {
                sky.push_back(g);
            }
        }
    }
    return height;
}

// Walks the frame's area plus a ring one pixel wide, clamping the source coordinates so that the
// ring repeats the nearest edge pixel. A frame 4 wide at x=10 fills columns 9 to 14 from its own
// columns 0,0,1,2,3,3.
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
        if (f.page != textureName) entry["textureFileName"] = f.page;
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

// Packs the frames into the smallest square-ish texture (the width whose packing gives the
// smallest longer side) and writes it with its fast form; false on an error, already told.
bool packPage(std::vector<Frame*> order, const std::string& pngPath, int& width, int& height) {
    std::stable_sort(order.begin(), order.end(), [](const Frame* a, const Frame* b) {
        return a->w + a->h != b->w + b->h ? a->w + a->h > b->w + b->h : a->h > b->h;
    });
    int bestW = -1, bestH = 0;
    for (int w = 64; w <= 4096; w *= 2) {
        int h = skylinePack(order, w);
        if (h < 0) continue;
        if (bestW < 0 || std::max(w, h) < std::max(bestW, bestH)) {
            bestW = w;
            bestH = h;
        }
    }
    if (bestW < 0) {
        std::fprintf(stderr, "sheetpack: frames do not fit a 4096-wide sheet\n");
        return false;
    }
    skylinePack(order, bestW);

    std::vector<unsigned char> sheet(static_cast<size_t>(bestW) * bestH * 4, 0);
    for (const Frame* f : order) blit(sheet, bestW, bestH, *f);

    png_image out;
    std::memset(&out, 0, sizeof out);
    out.version = PNG_IMAGE_VERSION;
    out.width = static_cast<png_uint_32>(bestW);
    out.height = static_cast<png_uint_32>(bestH);
    out.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&out, pngPath.c_str(), 0, sheet.data(), 0, nullptr)) {
        std::fprintf(stderr, "sheetpack: cannot write %s: %s\n", pngPath.c_str(), out.message);
        return false;
    }
    if (!writeFastForm(pngPath)) return false;
    width = bestW;
    height = bestH;
    std::printf("sheetpack: %zu frames into %s (%dx%d)\n", order.size(), baseName(pngPath).c_str(), bestW,
                bestH);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(
            stderr,
            "usage: sheetpack OUT.plist OUT.png NAME=FRAME.png... [--page OUT2.png NAME=FRAME.png...]\n");
        return 2;
    }
    const std::string plistPath = argv[1];
    std::vector<std::string> pagePaths{argv[2]};

    std::vector<Frame> frames;
    for (int i = 3; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--page") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "sheetpack: --page needs a file\n");
                return 2;
            }
            pagePaths.emplace_back(argv[++i]);
            continue;
        }
        size_t eq = arg.find('=');
        if (eq == std::string::npos || eq == 0) {
            std::fprintf(stderr, "sheetpack: bad frame argument %s\n", arg.c_str());
            return 2;
        }
        Frame f;
        f.name = arg.substr(0, eq);
        f.path = arg.substr(eq + 1);
        f.page = baseName(pagePaths.back());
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

    int firstW = 0, firstH = 0;
    for (std::size_t p = 0; p < pagePaths.size(); ++p) {
        std::vector<Frame*> order;
        for (Frame& f : frames)
            if (f.page == baseName(pagePaths[p])) order.push_back(&f);
        if (order.empty()) {
            std::fprintf(stderr, "sheetpack: no frames for %s\n", pagePaths[p].c_str());
            return 2;
        }
        int w = 0, h = 0;
        if (!packPage(order, pagePaths[p], w, h)) return 1;
        if (p == 0) {
            firstW = w;
            firstH = h;
        }
    }
    if (!writePlist(plistPath, frames, firstW, firstH, baseName(pagePaths[0]))) return 1;
    return 0;
}
