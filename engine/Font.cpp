/*
 * Makes fonts and hands out their glyph metrics and bitmaps. Font::get looks in a cache keyed by
 * file and size, and on a miss picks a FreeType face, a font with computed metrics or a fallback,
 * according to process-wide settings. Changing a setting empties that cache, but fonts already
 * handed out stay as they are. Faces of the same file share one memory mapping, and each font
 * remembers the metrics of every glyph it has been asked for.
 */
#include "engine/Font.h"

#include <fcntl.h>
#include <ft2build.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "engine/TextLayout.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

// One FreeType library for all faces; each face keeps it alive, so a font that outlives the
// cache at exit still closes cleanly.
class FtLibrary {
public:
    // A failed start leaves the handle null, which makes every later FreeTypeFont::open return
    // false.
    FtLibrary() {
        if (FT_Init_FreeType(&_lib) != 0) {
            log("Font: FreeType did not initialise");
            _lib = nullptr;
        }
    }
    ~FtLibrary() {
        if (_lib) FT_Done_FreeType(_lib);
    }
    FT_Library get() const { return _lib; }

private:
    FT_Library _lib = nullptr;
};

// Built on first use and only once, so a failed initialisation is not tried again.
std::shared_ptr<FtLibrary> ftLibrary() {
    static std::shared_ptr<FtLibrary> lib = std::make_shared<FtLibrary>();
    return lib;
}

// A font file mapped once for all its faces: a face FreeType opens by path maps the whole file
// again, and every size of a font is a face of its own, so each mapping's touched pages counted
// again in the resident memory.
class FontFile {
public:
    // Returns null when the file cannot be opened, is empty or cannot be mapped. The lock covers
    // both lookup and mapping, so two callers cannot map the same path twice.
    static std::shared_ptr<const FontFile> open(const std::string& path) {
        static std::mutex mutex;
        // Weak entries let the mapping go with its last face; an expired entry is simply filled
        // again by the next open.
        static std::map<std::string, std::weak_ptr<const FontFile>> files;
        std::lock_guard<std::mutex> lock(mutex);
        std::weak_ptr<const FontFile>& slot = files[path];
        if (std::shared_ptr<const FontFile> file = slot.lock()) return file;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return nullptr;
        struct stat st {};
        void* data = MAP_FAILED;
        // mmap rejects a length of zero, so an empty file keeps MAP_FAILED and ends as null below.
        if (::fstat(fd, &st) == 0 && st.st_size > 0)
            data = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        ::close(fd);
        // A mapping outlives its descriptor, so closing the file first is fine on both outcomes.
        if (data == MAP_FAILED) return nullptr;
        auto file = std::make_shared<const FontFile>(static_cast<const FT_Byte*>(data),
                                                     static_cast<FT_Long>(st.st_size));
        slot = file;
        return file;
    }
    // Takes over the mapping, which the destructor unmaps; copying is deleted because a second
    // owner would unmap it again.
    FontFile(const FT_Byte* data, FT_Long size) : _data(data), _size(size) {}
    ~FontFile() { ::munmap(const_cast<FT_Byte*>(_data), static_cast<std::size_t>(_size)); }
    FontFile(const FontFile&) = delete;
    FontFile& operator=(const FontFile&) = delete;
    const FT_Byte* data() const { return _data; }
    FT_Long size() const { return _size; }

private:
    const FT_Byte* _data;
    FT_Long _size;
};

class FreeTypeFont : public Font {
public:
    FreeTypeFont(Kind kind, std::string file, float size) : Font(kind, std::move(file), size) {}
    ~FreeTypeFont() override {
        if (_face) FT_Done_Face(_face);
    }

    // Meant for one call on a new object. After false the object is only good for dropping; a face
    // that was already opened is closed by the destructor.
    bool open(const std::string& path) {
        _lib = ftLibrary();
        if (!_lib->get() || _size <= 0.f) return false;
        _file = FontFile::open(path);
        // FreeType reads from this memory for as long as the face lives and makes no copy, hence
        // the _file member. Index 0 takes the first face of the file.
        if (!_file || FT_New_Memory_Face(_lib->get(), _file->data(), _file->size(), 0, &_face) != 0) {
            _face = nullptr;
            return false;
        }
        // Character sizes are in 1/64 point, and at 72 dpi a point is a pixel: size 12.5 becomes
        // 800. The width of 0 means the same as the height.
        if (FT_Select_Charmap(_face, FT_ENCODING_UNICODE) != 0 ||
            FT_Set_Char_Size(_face, 0, static_cast<FT_F26Dot6>(std::lround(_size * 64.f)), 72, 72) != 0) {
            return false;
        }
        // Scaled metrics are in 1/64 pixel too, so 896 gives a line height of 14.
        _lineHeight = _face->size->metrics.height / 64.f;
        _ascender = _face->size->metrics.ascender / 64.f;
        if (_lineHeight <= 0.f) _lineHeight = _size;
        return true;
    }

    // The output is reset first, so a false return always leaves an empty bitmap.
    bool renderGlyph(char32_t code, GlyphBitmap& out) const override {
        out = GlyphBitmap();
        if (!load(code)) return false;
        const FT_Bitmap& bm = _face->glyph->bitmap;
        // Blanks such as a space have no pixels, and only 8-bit grey matches the one byte per
        // pixel of the output.
        if (bm.width == 0 || bm.rows == 0 || bm.pixel_mode != FT_PIXEL_MODE_GRAY) return false;
        out.width = static_cast<int>(bm.width);
        out.height = static_cast<int>(bm.rows);
        out.alpha.resize(static_cast<size_t>(out.width) * out.height);
        for (int y = 0; y < out.height; ++y) {
            // Rows in FreeType's buffer are pitch bytes apart, which can be more than the width;
            // copying row by row packs them tightly.
            std::memcpy(&out.alpha[static_cast<size_t>(y) * out.width], bm.buffer + y * bm.pitch,
                        static_cast<size_t>(out.width));
        }
        return true;
    }

protected:
    // Metrics come from the rendered glyph, so the quad matches the bitmap the atlas holds.
    GlyphMetrics loadGlyph(char32_t code) const override {
        GlyphMetrics m;
        // A glyph that fails to load gets all-zero metrics, so it takes no room in a line.
        if (!load(code)) return m;
        const FT_GlyphSlot g = _face->glyph;
        // The advance is in 1/64 pixel, while the bitmap offsets below are already whole pixels.
        m.advance = g->advance.x / 64.f;
        m.bearingX = static_cast<float>(g->bitmap_left);
        m.bearingY = static_cast<float>(g->bitmap_top);
        m.width = static_cast<float>(g->bitmap.width);
        m.height = static_cast<float>(g->bitmap.rows);
        return m;
    }
    bool loadHasGlyph(char32_t code) const override { return FT_Get_Char_Index(_face, code) != 0; }

private:
    // Each load overwrites the face's single glyph slot, so callers must read the slot before
    // loading another character.
    bool load(char32_t code) const { return _face && FT_Load_Char(_face, code, FT_LOAD_RENDER) == 0; }

    std::shared_ptr<FtLibrary> _lib;
    std::shared_ptr<const FontFile> _file;  // unmapped only after the destructor has closed the face
    FT_Face _face = nullptr;
};

class HeadlessFont : public Font {
public:
    // At size 20 with the default factor 1.2 the line height is 24 and the ascender 19.2.
    HeadlessFont(Kind kind, std::string file, float size, const HeadlessFontMetrics& metrics)
        : Font(kind, std::move(file), size), _metrics(metrics) {
        _lineHeight = _metrics.lineHeight * _size;
        _ascender = _lineHeight * 0.8f;
    }

protected:
    // The quad fills the advance and rises 0.8 of the size above the baseline.
    GlyphMetrics loadGlyph(char32_t code) const override {
        GlyphMetrics m;
        float factor = _metrics.narrowAdvance;
        switch (TextLayout::classify(code)) {
            case TextLayout::CharClass::SPACE:
                factor = _metrics.spaceAdvance;
                break;
            case TextLayout::CharClass::NEWLINE:
                factor = 0.f;
                break;
            case TextLayout::CharClass::DIGIT:
                factor = _metrics.digitAdvance;
                break;
            case TextLayout::CharClass::HANGUL:
            case TextLayout::CharClass::CJK:
                // These two classes can also hold characters that are not wide, so the width test
                // decides the factor.
                factor = TextLayout::isWide(code) ? _metrics.wideAdvance : _metrics.narrowAdvance;
                break;
            case TextLayout::CharClass::NARROW:
                break;
        }
        m.advance = factor * _size;
        const TextLayout::CharClass c = TextLayout::classify(code);
        // Spaces and newlines keep a zero-sized quad and only advance. A digit at size 20 with
        // default factors is 11 wide and 20 high, with its top 16 above the baseline and its
        // bottom 4 below.
        if (c != TextLayout::CharClass::SPACE && c != TextLayout::CharClass::NEWLINE) {
            m.width = m.advance;
            m.height = _size;
            m.bearingY = 0.8f * _size;
        }
        return m;
    }
    bool loadHasGlyph(char32_t) const override { return true; }

private:
    HeadlessFontMetrics _metrics;
};

// State shared by all of Font's static functions; the cache key is the file name with the size in
// 1/64 pixel.
struct Settings {
    bool headless = false;
    HeadlessFontMetrics metrics;
    bool forceFallback = false;
    std::map<std::pair<std::string, long>, std::shared_ptr<Font>> cache;
};

Settings& settings() {
    static Settings s;
    return s;
}

// System fonts that stand in when a label's font cannot be loaded.
const char* const kFallbackFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/nanum/NanumGothic.ttf",
    "/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf",
};

std::shared_ptr<Font> makeFallback(const std::string& file, float size) {
    if (!settings().headless) {
        for (const char* path : kFallbackFiles) {
            auto f = std::make_shared<FreeTypeFont>(Font::Kind::FALLBACK, file, size);
            if (f->open(path)) return f;
        }
    }
    return std::make_shared<HeadlessFont>(Font::Kind::FALLBACK, file, size, HeadlessFontMetrics());
}

std::shared_ptr<Font> makeFont(const std::string& file, float size) {
    Settings& s = settings();
    // Forcing the fallback wins over headless mode, so this test comes first.
    if (s.forceFallback) return makeFallback(file, size);
    if (s.headless) return std::make_shared<HeadlessFont>(Font::Kind::HEADLESS, file, size, s.metrics);
    const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    auto f = std::make_shared<FreeTypeFont>(Font::Kind::FREETYPE, file, size);
    if (!path.empty() && f->open(path)) return f;
    log("Font: cannot load \"%s\" at size %g, using a fallback", file.c_str(), static_cast<double>(size));
    return makeFallback(file, size);
}

}  // namespace

Font::~Font() = default;

std::shared_ptr<Font> Font::get(const std::string& file, float size) {
    // Sizes are keyed in 1/64 pixel, FreeType's own unit.
    const auto key = std::make_pair(file, std::lround(size * 64.f));
    auto& cache = settings().cache;
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    auto font = makeFont(file, size);
    // Fallbacks are cached as well, so a file that failed is not tried again until the cache is
    // cleared.
    cache.emplace(key, font);
    return font;
}

void Font::setHeadlessMetrics(const HeadlessFontMetrics* metrics) {
    Settings& s = settings();
    s.headless = metrics != nullptr;
    // The metrics are copied, so the caller's object need not outlive the call.
    if (metrics) s.metrics = *metrics;
    s.cache.clear();
}

void Font::setForceFallback(bool force) {
    settings().forceFallback = force;
    settings().cache.clear();
}

void Font::clearCache() {
    settings().cache.clear();
}

// The glyph is loaded on first request only. The returned reference survives later insertions,
// because unordered_map does not move its elements when it grows.
const GlyphMetrics& Font::getGlyph(char32_t code) const {
    auto it = _glyphs.find(code);
    if (it == _glyphs.end()) it = _glyphs.emplace(code, loadGlyph(code)).first;
    return it->second;
}

bool Font::hasGlyph(char32_t code) const {
    return loadHasGlyph(code);
}

// Default for fonts without bitmaps; HeadlessFont relies on it, so its glyphs have metrics but
// nothing to draw.
bool Font::renderGlyph(char32_t, GlyphBitmap& out) const {
    out = GlyphBitmap();
    return false;
}

}  // namespace engine
