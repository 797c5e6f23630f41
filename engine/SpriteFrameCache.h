#pragma once

#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/SpriteFrame.h"

namespace engine {

// Sprite frames by name, loaded from sprite-sheet plists (format 2: "frames" of
// {frame, offset, rotated, sourceColorRect, sourceSize} and "metadata" naming the texture file,
// relative to the plist). Frame names are only keys.
class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();

    // Adds every usable frame of the sheet. Trimmed or rotated frames are refused with a log.
    // A name already present keeps its first frame. Loading a sheet twice does nothing.
    void addSpriteFramesWithFile(const std::string& plist);
    // Removes the frames that this sheet added.
    void removeSpriteFramesFromFile(const std::string& plist);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFrames();
    // Null when missing.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;

private:
    SpriteFrameCache() = default;
    std::unordered_map<std::string, SpriteFrame*> _frames;  // retained
    std::map<std::string, std::set<std::string>> _framesOfSheet;
};

}  // namespace engine
