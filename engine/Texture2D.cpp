/*
 * Holds a picture on the CPU side and turns it into a GL texture object on first use. The init
 * methods only record size, format and where the pixels come from, and make no new GL object;
 * getName() and bind() go through upload(), which creates the object. _name and _generation
 * together tell whether that object belongs to the current context, so after a context loss the
 * next bind() builds a new one from the kept pixels or the source.
 */
#include "engine/Texture2D.h"

#include <GLES2/gl2.h>

#include <cstring>

#include "engine/GLContext.h"
#include "engine/base/Image.h"
#include "engine/base/Log.h"
#include "engine/base/SheetPixels.h"

namespace engine {

namespace {
// Incremented before use, so the first id given is 1 and 0 marks a texture that was never
// initialised. Each successful init takes a new id, so a re-initialised texture is not batched
// with draws of its former content.
uint32_t s_nextTextureId = 0;

std::size_t bytesPerPixel(Texture2D::PixelFormat format) {
    return format == Texture2D::PixelFormat::A8 ? 1 : 4;
}

// Passed both as internal format and as pixel format, which OpenGL ES 2 requires to be equal.
GLenum glFormat(Texture2D::PixelFormat format) {
    return format == Texture2D::PixelFormat::A8 ? GL_ALPHA : GL_RGBA;
}

void premultiplyInPlace(unsigned char* px, std::size_t n) {
    SheetPixels::premultiply(px, n);
}

bool usableImage(Image* image) {
    return image && image->getData() && image->getWidth() > 0 && image->getHeight() > 0;
}

}  // namespace

Texture2D::~Texture2D() {
    deleteName();
}

// Call this before _generation is reset: isUploaded() compares it with the current context, and
// with a changed value the live GL object would not be deleted.
void Texture2D::deleteName() {
    // A name of an older context died with that context; only a live one is ours to free.
    if (isUploaded()) glDeleteTextures(1, &_name);
    _name = 0;
}

bool Texture2D::premultipliedPixels(Image* image, std::vector<unsigned char>& rgba) {
    if (!usableImage(image)) return false;
    const std::size_t n = static_cast<std::size_t>(image->getWidth()) * image->getHeight();
    const unsigned char* src = image->getData();
    if (image->hasAlpha()) {
        rgba.assign(src, src + n * 4);
        if (!image->isPremultipliedAlpha()) premultiplyInPlace(rgba.data(), n);
        return true;
    }
    // Without alpha the source has three bytes per pixel, so each is widened to four. Pixel 1 is
    // read from bytes 3 to 5 and written to bytes 4 to 7. Alpha 255 makes premultiplying
    // unnecessary.
    rgba.resize(n * 4);
    unsigned char* px = rgba.data();
    for (std::size_t i = 0; i < n; ++i) {
        px[i * 4 + 0] = src[i * 3 + 0];
        px[i * 4 + 1] = src[i * 3 + 1];
        px[i * 4 + 2] = src[i * 3 + 2];
        px[i * 4 + 3] = 255;
    }
    return true;
}

bool Texture2D::takePremultipliedPixels(Image* image, std::vector<unsigned char>& rgba) {
    if (!usableImage(image)) return false;
    // Opaque pixels have to be widened, so they can't be taken over in place. They are copied,
    // then the image's bytes are moved into a throwaway vector so that the image ends up empty
    // here too.
    if (!image->hasAlpha()) {
        const bool ok = premultipliedPixels(image, rgba);
        std::vector<unsigned char> gone;
        image->takeData(gone);
        return ok;
    }
    const std::size_t n = static_cast<std::size_t>(image->getWidth()) * image->getHeight();
    // Read before takeData(), like the pixel count, because the image is emptied by that call.
    const bool premultiplied = image->isPremultipliedAlpha();
    image->takeData(rgba);
    if (!premultiplied) premultiplyInPlace(rgba.data(), n);
    return true;
}

// Swaps rather than copies: the caller's vector is left with the former pixels. Both sources are
// cleared, so later uploads use the adopted pixels.
void Texture2D::adoptPixels(std::vector<unsigned char>& rgba, int width, int height) {
    _pixels.swap(rgba);
    deleteName();  // re-initialising replaces the pixels of an uploaded texture
    _width = width;
    _height = height;
    _format = PixelFormat::RGBA8888;
    _source = nullptr;
    _bandSource = nullptr;
    _renderTarget = false;
    _generation = 0;
    _id = ++s_nextTextureId;
}

bool Texture2D::initWithImage(Image* image) {
    std::vector<unsigned char> px;
    if (!premultipliedPixels(image, px)) {
        log("Texture2D: invalid image");
        return false;
    }
    adoptPixels(px, image->getWidth(), image->getHeight());
    return true;
}

bool Texture2D::initByTakingImage(Image* image) {
    // The size is saved first, since taking the pixels empties the image. The null check is needed
    // here because the image is validated only afterwards.
    const int width = image ? image->getWidth() : 0, height = image ? image->getHeight() : 0;
    std::vector<unsigned char> px;
    if (!takePremultipliedPixels(image, px)) {
        log("Texture2D: invalid image");
        return false;
    }
    adoptPixels(px, width, height);
    return true;
}

// Rejected arguments leave the texture as it was. The source is stored after becomeSourced(),
// which clears both source fields.
bool Texture2D::initWithSource(int width, int height, PixelFormat format, PixelSource source) {
    if (width <= 0 || height <= 0 || !source) return false;
    becomeSourced(width, height, format);
    _source = std::move(source);
    return true;
}

bool Texture2D::initWithBandSource(int width, int height, PixelFormat format, BandSource source) {
    if (width <= 0 || height <= 0 || !source) return false;
    becomeSourced(width, height, format);
    _bandSource = std::move(source);
    return true;
}

void Texture2D::becomeSourced(int width, int height, PixelFormat format) {
    deleteName();
    // Swapping with a temporary releases the memory; clear() would keep the capacity.
    std::vector<unsigned char>().swap(_pixels);
    _width = width;
    _height = height;
    _format = format;
    _source = nullptr;
    _bandSource = nullptr;
    _renderTarget = false;
    _generation = 0;
    _id = ++s_nextTextureId;
}

void Texture2D::setPixelSource(PixelSource source) {
    _bandSource = nullptr;
    _source = std::move(source);
    // Before the first upload the kept pixels stay, as upload() prefers them to the source and
    // frees them afterwards.
    if (_source && isUploaded()) std::vector<unsigned char>().swap(_pixels);
}

void Texture2D::updateRect(int x, int y, int width, int height, const unsigned char* pixels) {
    // A rectangle that crosses an edge is ignored whole, not clipped.
    if (!pixels || width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > _width ||
        y + height > _height) {
        return;
    }
    const std::size_t bpp = bytesPerPixel(_format);
    if (!_pixels.empty()) {
        for (int row = 0; row < height; ++row) {
            // The target offset counts whole texture rows, then x. In an A8 texture 100 wide, x =
            // 10 and y = 2 start at byte 210.
            std::memcpy(&_pixels[(static_cast<std::size_t>(y + row) * _width + x) * bpp],
                        pixels + static_cast<std::size_t>(row) * width * bpp, width * bpp);
        }
    }
    if (!isUploaded()) return;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _name);
    // Rows are tightly packed. With GL's default alignment of 4, an A8 row of 5 bytes would be
    // read as 8.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, glFormat(_format), GL_UNSIGNED_BYTE, pixels);
}

bool Texture2D::initWithRGBAData(const unsigned char* rgba, int width, int height) {
    Image img;
    if (!img.initWithRawData(rgba, static_cast<std::size_t>(width) * height * 4, width, height, 8, false)) {
        return false;
    }
    // initWithImage() makes its own converted copy, so the local image may go out of scope.
    return initWithImage(&img);
}

bool Texture2D::initAsRenderTarget(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    deleteName();
    std::vector<unsigned char>().swap(_pixels);
    _source = nullptr;
    _bandSource = nullptr;
    _format = PixelFormat::RGBA8888;
    _width = width;
    _height = height;
    _renderTarget = true;
    _generation = 0;
    _id = ++s_nextTextureId;
    return true;
}

bool Texture2D::isUploaded() const {
    // A nonzero name alone proves nothing: after a context loss the old number remains but its
    // generation no longer matches.
    return _name && _generation == GLContext::getGeneration() && GLContext::hasContext();
}

// Pixels are looked for in order: the kept copy, the band source, then the pixel source. Render
// targets skip both sources.
bool Texture2D::upload() {
    if (!GLContext::hasContext()) return false;
    if (isUploaded()) return true;
    // An object of an older context died with it; make a fresh one.
    _name = 0;
    glGenTextures(1, &_name);
    if (!_name) return false;
    _generation = GLContext::getGeneration();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    applyFilter();
    // GL's first row is the bottom one, but texture coordinates are flipped to match, so the
    // rows go up as stored (top first) and v = 0 is the top.
    const unsigned char* data = _pixels.empty() ? nullptr : _pixels.data();
    if (!data && _bandSource && !_renderTarget) {
        // The storage first, then the rows as the source hands them over.
        glTexImage2D(GL_TEXTURE_2D, 0, glFormat(_format), _width, _height, 0, glFormat(_format),
                     GL_UNSIGNED_BYTE, nullptr);
        const bool whole = _bandSource([this](int row, int rows, const unsigned char* pixels) {
            // Written as a subtraction so that row + rows can't overflow. With a height of 100, a
            // band of 20 rows at row 90 is dropped, since 20 > 10.
            if (!pixels || row < 0 || rows <= 0 || rows > _height - row) return;
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, row, _width, rows, glFormat(_format), GL_UNSIGNED_BYTE,
                            pixels);
        });
        if (!whole) log("Texture2D: the source of a %dx%d texture gave no pixels", _width, _height);
        return true;
    }
    std::vector<unsigned char> reloaded;
    const std::size_t size = static_cast<std::size_t>(_width) * _height * bytesPerPixel(_format);
    if (!data && _source && !_renderTarget) {
        // The size must match exactly because GL reads that many bytes from the pointer: 400 for a
        // 10x10 RGBA texture. Otherwise data stays null and only storage is allocated.
        if (_source(reloaded) && reloaded.size() == size) {
            data = reloaded.data();
        } else {
            log("Texture2D: the source of a %dx%d texture gave no pixels", _width, _height);
        }
    }
    glTexImage2D(GL_TEXTURE_2D, 0, glFormat(_format), _width, _height, 0, glFormat(_format), GL_UNSIGNED_BYTE,
                 data);
    // The source brings them back for the next context.
    if (_source) std::vector<unsigned char>().swap(_pixels);
    if (_renderTarget) {
        // A new render texture is transparent black.
        std::vector<unsigned char> zeros(static_cast<std::size_t>(_width) * _height * 4, 0);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, zeros.data());
    }
    return true;
}

// Acts on the texture currently bound, so bind first. The minifying filter must be set because
// GL's default expects mipmaps, which are not made here.
void Texture2D::applyFilter() {
    GLint f = _antiAlias ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
}

void Texture2D::setFilter(bool antiAlias) {
    // Remembered even without a GL object, as upload() applies it to every new one.
    _antiAlias = antiAlias;
    if (isUploaded()) {
        glBindTexture(GL_TEXTURE_2D, _name);
        applyFilter();
    }
}

void Texture2D::setAliasTexParameters() {
    setFilter(false);
}

void Texture2D::setAntiAliasTexParameters() {
    setFilter(true);
}

// Ask again for each use instead of storing the result: a new context brings a new name.
unsigned int Texture2D::getName() {
    if (!upload()) return 0;
    return _name;
}

bool Texture2D::bind() {
    if (!upload()) return false;
    glActiveTexture(GL_TEXTURE0);
    // Needed even after upload(), which returns early without binding when the texture already
    // exists.
    glBindTexture(GL_TEXTURE_2D, _name);
    return true;
}

}  // namespace engine
