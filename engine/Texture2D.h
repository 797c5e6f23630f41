#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Image;

// An RGBA (or one-byte alpha) texture. It keeps its pixels (premultiplied by alpha, as the
// renderer blends) and uploads them the first time it is drawn with a context, and again after a
// context loss. A texture with a pixel source frees its copy once uploaded and asks the source
// again when a new context needs the pixels. Points equal pixels.
class Texture2D : public Ref {
public:
    enum class PixelFormat {
        RGBA8888,
        // Coverage only: a texel samples as (0, 0, 0, a), so it is drawn with a program that takes
        // the alpha as the coverage of the vertex colour.
        A8,
    };
    // Fills `pixels` with the whole texture in its format, rows from the top; false when the
    // source is gone.
    using PixelSource = std::function<bool(std::vector<unsigned char>& pixels)>;
    // Hands the whole texture to `band` a band of rows at a time, top to bottom (rows tightly
    // packed in the texture's format); false when the source is gone or broke off.
    using Band = std::function<void(int firstRow, int rowCount, const unsigned char* pixels)>;
    using BandSource = std::function<bool(const Band& band)>;

    Texture2D() = default;
    ~Texture2D() override;

    bool initWithImage(Image* image);
    // As initWithImage, but the image's own bytes become the texture's (premultiplied in place),
    // so a large sheet is never held twice; the image is left empty.
    bool initByTakingImage(Image* image);
    // Straight (not premultiplied) RGBA8 pixels, rows from the top.
    bool initWithRGBAData(const unsigned char* rgba, int width, int height);
    // A texture that keeps no pixels of its own: every upload takes them from `source`.
    bool initWithSource(int width, int height, PixelFormat format, PixelSource source);
    // The same, but every upload takes the pixels band by band, so no whole copy is ever held
    // beside the GPU's (a large sprite sheet).
    bool initWithBandSource(int width, int height, PixelFormat format, BandSource source);
    // Frees the kept pixels after each upload; `source` gives them back for a new context.
    void setPixelSource(PixelSource source);
    // Replaces a rectangle (rows from the top, tightly packed in the texture's format) of an
    // uploaded texture and of the kept copy; a texture that is not uploaded takes it at its next
    // upload from its source or copy, which the caller has already changed.
    void updateRect(int x, int y, int width, int height, const unsigned char* pixels);
    // The RGBA8 pixels of an image, premultiplied, rows from the top; false for an empty image.
    static bool premultipliedPixels(Image* image, std::vector<unsigned char>& rgba);
    // The same, taking the image's bytes (no copy when it has alpha); the image is left empty.
    static bool takePremultipliedPixels(Image* image, std::vector<unsigned char>& rgba);
    // A texture whose pixels live only on the GPU (render textures): cleared, never reloaded.
    bool initAsRenderTarget(int width, int height);

    int getPixelsWide() const { return _width; }
    int getPixelsHigh() const { return _height; }
    Size getContentSize() const { return Size(static_cast<float>(_width), static_cast<float>(_height)); }
    Size getContentSizeInPixels() const { return getContentSize(); }
    bool hasPremultipliedAlpha() const { return true; }
    PixelFormat getPixelFormat() const { return _format; }

    // Nearest filtering.
    void setAliasTexParameters();
    // Linear filtering (the default).
    void setAntiAliasTexParameters();
    bool isAntiAlias() const { return _antiAlias; }

    // The GL name, uploading first when needed; 0 without a context.
    unsigned int getName();
    // Binds to unit 0; false without a context.
    bool bind();
    // True when the GL object of the current context exists (uploaded).
    bool isUploaded() const;
    // The kept pixels (premultiplied), empty for render targets and, once uploaded, for textures
    // with a pixel source.
    const std::vector<unsigned char>& getPixels() const { return _pixels; }

    // Render targets hold the picture bottom row first (as GL draws); sprites flip their texture
    // coordinates for them so the picture shows upright.
    bool isFlippedVertically() const { return _renderTarget; }

    // Identity for batching: draws with the same id sample the same texture.
    uint32_t getId() const { return _id; }

private:
    void deleteName();
    void adoptPixels(std::vector<unsigned char>& rgba, int width, int height);
    // A texture of that size and format without pixels or a source yet.
    void becomeSourced(int width, int height, PixelFormat format);
    bool upload();
    void applyFilter();
    void setFilter(bool antiAlias);

    std::vector<unsigned char> _pixels;
    PixelSource _source;
    BandSource _bandSource;
    PixelFormat _format = PixelFormat::RGBA8888;
    int _width = 0;
    int _height = 0;
    bool _antiAlias = true;
    bool _renderTarget = false;
    unsigned int _name = 0;
    uint32_t _generation = 0;
    uint32_t _id = 0;
};

}  // namespace engine
