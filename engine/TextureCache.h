#pragma once

#include <string>
#include <unordered_map>

#include "engine/Texture2D.h"

namespace engine {

class Image;

// Textures by the resolved full path of their file.
class TextureCache {
public:
    static TextureCache* getInstance();

    // The cached texture of the file, or a new one decoded from it; null when the file is missing
    // or not a PNG. The name goes through the file search paths.
    Texture2D* addImage(const std::string& path);
    // The same for a sprite sheet: the file is read and its size taken from its header at once.
    // With the packer's fast form beside it (made from this PNG), every upload inflates the form
    // band by band into the texture; else the PNG is decoded on a worker while the screen is
    // built, and the first upload waits for it. Null when the file is missing or has no PNG
    // header.
    Texture2D* addSheetImage(const std::string& path);
    // Caches a texture of an image already in memory under `key`.
    Texture2D* addImage(Image* image, const std::string& key);
    Texture2D* getTextureForKey(const std::string& key) const;
    // The next addImage of that file decodes it again; holders keep their texture.
    void removeTextureForKey(const std::string& key);
    void removeTexture(Texture2D* texture);
    void removeAllTextures();
    // Drops the textures that only the cache holds (no sprite, frame or other holder is left):
    // the driver's copy goes, and a later addImage decodes the file again.
    void removeUnusedTextures();
    std::size_t getTextureCount() const { return _textures.size(); }

    // The key a name is cached under (its full path).
    static std::string resolveKey(const std::string& path);

private:
    TextureCache() = default;
    std::unordered_map<std::string, Texture2D*> _textures;
};

}  // namespace engine
