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

// A sheet's premultiplied pixels: from the packer's fast-loading form when it was made from these
// PNG bytes, else decoded from the PNG.
bool sheetPixels(const std::string& pngPath, const Data& png, int width, int height,
                 std::vector<unsigned char>& rgba) {
    if (SheetPixels::read(SheetPixels::pathFor(pngPath), png.data(), png.size(), width, height, rgba))
        return true;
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
    // Decoded once in the background; a later upload (a new context) decodes the file again. The
    // worker is detached: a sheet that is never drawn (a headless run) must not leave a thread
    // waiting to be joined at exit.
    auto promise = std::make_shared<std::promise<std::vector<unsigned char>>>();
    auto decoded = std::make_shared<std::future<std::vector<unsigned char>>>(promise->get_future());
    std::thread([promise, key, width, height, bytes = std::move(bytes)]() {
        std::vector<unsigned char> rgba;
        if (!sheetPixels(key, bytes, width, height, rgba)) rgba.clear();
        promise->set_value(std::move(rgba));
    }).detach();
    auto* tex = new (std::nothrow) Texture2D();
    if (!tex || !tex->initWithSource(width, height, Texture2D::PixelFormat::RGBA8888,
                                     [key, width, height, decoded](std::vector<unsigned char>& rgba) {
                                         if (decoded->valid()) rgba = decoded->get();
                                         if (!rgba.empty()) return true;
                                         const Data again = FileUtils::getInstance()->getDataFromFile(key);
                                         return sheetPixels(key, again, width, height, rgba);
                                     })) {
        delete tex;
        return nullptr;
    }
    _textures.emplace(key, tex);
    return tex;
}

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

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = _textures.begin(); it != _textures.end(); ++it) {
        if (it->second == texture) {
            texture->release();
            _textures.erase(it);
            return;
        }
    }
}

void TextureCache::removeAllTextures() {
    for (auto& kv : _textures) kv.second->release();
    _textures.clear();
}

}  // namespace engine
