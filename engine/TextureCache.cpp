#include "engine/TextureCache.h"

#include <future>
#include <memory>
#include <thread>

#include "engine/base/FileUtils.h"
#include "engine/base/Image.h"
#include "engine/base/Log.h"
#include "engine/base/SheetPixels.h"

namespace engine {

namespace {

// A sheet's premultiplied pixels decoded from its PNG, when it has no fast form of its own.
bool sheetPixels(const Data& png, int width, int height, std::vector<unsigned char>& rgba) {
    Image image;
    return image.initWithImageData(png.data(), png.size()) && image.getWidth() == width &&
           image.getHeight() == height && Texture2D::takePremultipliedPixels(&image, rgba);
}

}  // namespace

TextureCache* TextureCache::getInstance() {
    // Lives for the whole process, like the nodes that hold its textures.
    static TextureCache* instance = new TextureCache();
    return instance;
}

std::string TextureCache::resolveKey(const std::string& path) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    // A name the search can't find stays its own key, so the later load fails and is logged by its
    // given path.
    return full.empty() ? path : full;
}

Texture2D* TextureCache::addImage(const std::string& path) {
    if (path.empty()) return nullptr;
    std::string key = resolveKey(path);
    auto it = _textures.find(key);
    if (it != _textures.end()) return it->second;
    // Only the file's bytes until the first upload: a picture never drawn (a pressed face, say)
    // is never decoded, and none waits decoded beside its GPU copy. The bytes are the file as it
    // was when loaded, so a later change on disk does not show until it is loaded again.
    auto bytes = std::make_shared<Data>();
    int width = 0, height = 0;
    if (FileUtils::getInstance()->isFileExist(key)) *bytes = FileUtils::getInstance()->getDataFromFile(key);
    Texture2D* tex = nullptr;
    if (Image::readPNGSize(bytes->data(), bytes->size(), &width, &height))
        tex = new (std::nothrow) Texture2D();
    // The file is the copy for a context loss: the decoded pixels go once they are on the GPU.
    if (!tex || !tex->initWithSource(width, height, Texture2D::PixelFormat::RGBA8888,
                                     [key, bytes](std::vector<unsigned char>& rgba) {
                                         Image image;
                                         const bool first = !bytes->empty();
                                         const bool ok =
                                             first ? image.initWithImageData(bytes->data(), bytes->size())
                                                   : image.initWithImageFile(key);
                                         if (first) Data().swap(*bytes);
                                         return ok && Texture2D::takePremultipliedPixels(&image, rgba);
                                     })) {
        delete tex;
        log("TextureCache: cannot load %s", path.c_str());
        return nullptr;
    }
    _textures.emplace(key, tex);
    return tex;
}

Texture2D* TextureCache::addSheetImage(const std::string& path) {
    if (path.empty()) return nullptr;
    std::string key = resolveKey(path);
    auto it = _textures.find(key);
    if (it != _textures.end()) return it->second;
    Data bytes = FileUtils::getInstance()->getDataFromFile(key);
    int width = 0, height = 0;
    if (!Image::readPNGSize(bytes.data(), bytes.size(), &width, &height)) {
        log("TextureCache: cannot load %s", path.c_str());
        return nullptr;
    }
    // The packer's form, when it was made from this PNG, goes into the texture a band at a time
    // at each upload: inflating it costs less than a millisecond, and the decoded sheet is never
    // held whole beside the driver's copy.
    auto form = std::make_shared<SheetPixels::Reader>();
    if (form->open(SheetPixels::pathFor(key), bytes.data(), bytes.size(), width, height)) {
        auto* tex = new (std::nothrow) Texture2D();
        if (!tex || !tex->initWithBandSource(
                        width, height, Texture2D::PixelFormat::RGBA8888,
                        [form, key, width, height](const Texture2D::Band& band) {
                            if (form->forEachBand(band)) return true;
                            // A damaged form: the PNG redraws every band.
                            log("TextureCache: %s: damaged fast form, decoding the PNG", key.c_str());
                            std::vector<unsigned char> rgba;
                            const Data png = FileUtils::getInstance()->getDataFromFile(key);
                            if (!sheetPixels(png, width, height, rgba)) return false;
                            band(0, height, rgba.data());
                            return true;
                        })) {
            delete tex;
            return nullptr;
        }
        _textures.emplace(key, tex);
        return tex;
    }
    // Else the PNG is decoded once in the background; a later upload (a new context) decodes the
    // file again. The worker is detached: a sheet that is never drawn (a headless run) must not
    // leave a thread waiting to be joined at exit.
    auto promise = std::make_shared<std::promise<std::vector<unsigned char>>>();
    auto decoded = std::make_shared<std::future<std::vector<unsigned char>>>(promise->get_future());
    std::thread([promise, key, width, height, bytes = std::move(bytes)]() {
        std::vector<unsigned char> rgba;
        if (!sheetPixels(bytes, width, height, rgba)) rgba.clear();
        promise->set_value(std::move(rgba));
    }).detach();
    auto* tex = new (std::nothrow) Texture2D();
    if (!tex || !tex->initWithSource(width, height, Texture2D::PixelFormat::RGBA8888,
                                     [key, width, height, decoded](std::vector<unsigned char>& rgba) {
                                         if (decoded->valid()) rgba = decoded->get();
                                         if (!rgba.empty()) return true;
                                         const Data again = FileUtils::getInstance()->getDataFromFile(key);
                                         return sheetPixels(again, width, height, rgba);
                                     })) {
        delete tex;
        return nullptr;
    }
    _textures.emplace(key, tex);
    return tex;
}

// The key is stored as given, without the path search. If it is already taken, the cached texture
// is returned and the image is not used.
Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
    if (!image || key.empty()) return nullptr;
    auto it = _textures.find(key);
    if (it != _textures.end()) return it->second;
    auto* tex = new (std::nothrow) Texture2D();
    if (!tex || !tex->initWithImage(image)) {
        delete tex;
        return nullptr;
    }
    _textures.emplace(key, tex);
    return tex;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = _textures.find(resolveKey(key));
    // Textures added from memory sit under their raw key, which the resolved path may not match.
    if (it == _textures.end()) it = _textures.find(key);
    return it == _textures.end() ? nullptr : it->second;
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto it = _textures.find(resolveKey(key));
    if (it == _textures.end()) it = _textures.find(key);
    if (it == _textures.end()) return;
    it->second->release();
    _textures.erase(it);
}

// The map is keyed by name, so finding a texture means a walk through it. Only the first match
// goes; a texture that is not cached is left alone.
void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = _textures.begin(); it != _textures.end(); ++it) {
        if (it->second == texture) {
            texture->release();
            _textures.erase(it);
            return;
        }
    }
}

void TextureCache::removeUnusedTextures() {
    for (auto it = _textures.begin(); it != _textures.end();) {
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    for (auto& kv : _textures) kv.second->release();
    _textures.clear();
}

}  // namespace engine
