#pragma once

#include <cstdint>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class Image;

// An RGBA texture. It keeps its pixels (premultiplied by alpha, as the renderer blends) and
// uploads them the first time it is drawn with a context, and again after a context loss.
// Points equal pixels.
class Texture2D : public Ref {
public:
    Texture2D() = default;
    ~Texture2D() override;

    bool initWithImage(Image* image);
    // Straight (not premultiplied) RGBA8 pixels, rows from the top.
    bool initWithRGBAData(const unsigned char* rgba, int width, int height);
    // A texture whose pixels live only on the GPU (render textures): cleared, never reloaded.
    bool initAsRenderTarget(int width, int height);

    int getPixelsWide() const { return _width; }
    int getPixelsHigh() const { return _height; }
    Size getContentSize() const { return Size(static_cast<float>(_width), static_cast<float>(_height)); }
    Size getContentSizeInPixels() const { return getContentSize(); }
    bool hasPremultipliedAlpha() const { return true; }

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
    // The kept pixels (premultiplied), empty for render targets.
    const std::vector<unsigned char>& getPixels() const { return _pixels; }

    // Render targets hold the picture bottom row first (as GL draws); sprites flip their texture
    // coordinates for them so the picture shows upright.
    bool isFlippedVertically() const { return _renderTarget; }

    // Identity for batching: draws with the same id sample the same texture.
    uint32_t getId() const { return _id; }

private:
    void deleteName();
    bool upload();
    void applyFilter();
    void setFilter(bool antiAlias);

    std::vector<unsigned char> _pixels;
    int _width = 0;
    int _height = 0;
    bool _antiAlias = true;
    bool _renderTarget = false;
    unsigned int _name = 0;
    uint32_t _generation = 0;
    uint32_t _id = 0;
};

}  // namespace engine
