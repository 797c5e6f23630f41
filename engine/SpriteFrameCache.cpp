/*
 * Reads sprite-sheet plists into a table of named, retained frames and remembers which names each
 * sheet added. addSpriteFramesWithFile finds the sheet's texture, checks each frame entry and
 * stores those that are plain rectangles inside their texture. Sheets are known by their resolved
 * path, so loading, asking and removing must all go through sheetKey. The two tables are linked by
 * name only: the frames table holds the references, and the per-sheet sets serve to undo a load.
 */
#include "engine/SpriteFrameCache.h"

#include <cstdio>
#include <map>

#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

// "{{x,y},{w,h}}"
bool parseRect(const std::string& s, Rect& out) {
    float x, y, w, h;
    // Blanks in the format match any amount of white space, including none, so "{{2,4},{32,16}}"
    // and a spaced-out form both give x 2, y 4, width 32, height 16. With fewer than four numbers,
    // out is left untouched.
    if (std::sscanf(s.c_str(), " { { %f , %f } , { %f , %f } }", &x, &y, &w, &h) != 4) return false;
    out = Rect(x, y, w, h);
    return true;
}

// "{a,b}"
bool parsePair(const std::string& s, float& a, float& b) {
    return std::sscanf(s.c_str(), " { %f , %f }", &a, &b) == 2;
}

// The result points into the map, so it's good only as long as that map lives and isn't changed.
const Value* find(const ValueMap& m, const char* key) {
    auto it = m.find(key);
    return it == m.end() ? nullptr : &it->second;
}

std::string sheetKey(const std::string& plist) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(plist);
    // A file that can't be resolved falls back to the name as given, so that name still yields a
    // usable key.
    return full.empty() ? plist : full;
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    // Created on first use and never deleted, so the cached frames aren't released during static
    // destruction at exit.
    static SpriteFrameCache* instance = new SpriteFrameCache();
    return instance;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return _framesOfSheet.count(sheetKey(plist)) > 0;
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    std::string key = sheetKey(plist);
    if (_framesOfSheet.count(key)) return;
    ValueMap dict = FileUtils::getInstance()->getValueMapFromFile(plist);
    const Value* frames = find(dict, "frames");
    // Returning before the sheet is entered in _framesOfSheet leaves it unloaded, so a later call
    // tries again.
    if (!frames || frames->getType() != Value::Type::MAP) {
        log("SpriteFrameCache: no frames in %s", plist.c_str());
        return;
    }
    std::string textureFile;
    if (const Value* meta = find(dict, "metadata"); meta && meta->getType() == Value::Type::MAP) {
        if (const Value* t = find(meta->asValueMap(), "textureFileName")) textureFile = t->asString();
        // Read second so that it wins when both names are present.
        if (const Value* t = find(meta->asValueMap(), "realTextureFileName")) textureFile = t->asString();
    }
    if (textureFile.empty()) {
        // Same name as the sheet, with .png.
        textureFile = plist.substr(0, plist.rfind('.')) + ".png";
        // page() puts the plist's directory in front, so a directory kept here would appear twice:
        // "ui/menu.plist" becomes "ui/menu.png" and then "menu.png".
        std::size_t slash = textureFile.rfind('/');
        if (slash != std::string::npos) textureFile = textureFile.substr(slash + 1);
    }
    // Texture files are named relative to the plist. A frame may name a texture of its own (a
    // later page of the sheet); each is loaded once, and uploaded when first drawn.
    const std::size_t slash = key.rfind('/');
    std::map<std::string, Texture2D*> pages;
    auto page = [&](const std::string& file) -> Texture2D* {
        auto found = pages.find(file);
        // Failed loads are remembered as null too, so a missing page is tried and logged once,
        // however many frames name it.
        if (found != pages.end()) return found->second;
        // The directory comes from the resolved key: "/a/ui/menu.plist" with "menu.png" gives
        // "/a/ui/menu.png".
        const std::string path = slash == std::string::npos ? file : key.substr(0, slash + 1) + file;
        Texture2D* t = TextureCache::getInstance()->addSheetImage(path);
        if (!t) log("SpriteFrameCache: cannot load the texture %s of %s", file.c_str(), plist.c_str());
        pages.emplace(file, t);
        return t;
    };
    // The sheet's main texture must load even if every frame names its own; otherwise nothing is
    // registered and the sheet can be tried again.
    if (!page(textureFile)) return;
    // This creates the entry that marks the sheet as loaded, even if every frame below turns out
    // to be refused.
    std::set<std::string>& added = _framesOfSheet[key];
    for (const auto& kv : frames->asValueMap()) {
        const std::string& name = kv.first;
        if (kv.second.getType() != Value::Type::MAP) continue;
        const ValueMap& f = kv.second.asValueMap();
        const Value* ownTexture = find(f, "textureFileName");
        Texture2D* texture = page(ownTexture ? ownTexture->asString() : textureFile);
        if (!texture) continue;
        Rect rect;
        const Value* frame = find(f, "frame");
        if (!frame) frame = find(f, "textureRect");
        if (!frame || !parseRect(frame->asString(), rect) || rect.size.width <= 0 || rect.size.height <= 0) {
            log("SpriteFrameCache: frame %s of %s has no rect; skipped", name.c_str(), plist.c_str());
            continue;
        }
        bool rotated = false;
        if (const Value* r = find(f, "rotated")) rotated = r->asBool();
        if (const Value* r = find(f, "textureRotated")) rotated = rotated || r->asBool();
        // The defaults describe an untrimmed frame, so a plist that leaves out the offset or
        // source size passes the test below.
        float ox = 0, oy = 0, sw = rect.size.width, sh = rect.size.height;
        const Value* offset = find(f, "offset");
        if (!offset) offset = find(f, "spriteOffset");
        if (offset) parsePair(offset->asString(), ox, oy);
        const Value* source = find(f, "sourceSize");
        if (!source) source = find(f, "spriteSourceSize");
        if (source) parsePair(source->asString(), sw, sh);
        // Sprites draw a frame's rect as it stands, so a frame that needs turning or padding would
        // come out wrong. A 30x20 rect with source size {32,20} is refused, because 32 differs
        // from 30.
        if (rotated || ox != 0 || oy != 0 || sw != rect.size.width || sh != rect.size.height) {
            log("SpriteFrameCache: frame %s of %s is rotated or trimmed; refused", name.c_str(),
                plist.c_str());
            continue;
        }
        // A rect that ends exactly at the edge is allowed: in a texture 256 wide, x 240 with width
        // 16 fits, while width 20 reaches 260 and is refused.
        if (rect.getMaxX() > texture->getPixelsWide() || rect.getMaxY() > texture->getPixelsHigh() ||
            rect.origin.x < 0 || rect.origin.y < 0) {
            log("SpriteFrameCache: frame %s of %s lies outside its texture; refused", name.c_str(),
                plist.c_str());
            continue;
        }
        // The skipped name isn't put in this sheet's set either, so removing this sheet leaves the
        // frame that was there first.
        if (_frames.count(name)) continue;
        SpriteFrame* sf = SpriteFrame::createWithTexture(texture, rect);
        if (!sf) continue;
        sf->retain();
        _frames.emplace(name, sf);
        added.insert(name);
    }
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto it = _framesOfSheet.find(sheetKey(plist));
    if (it == _framesOfSheet.end()) return;
    // Removal goes by name, so a frame that addSpriteFrame put in place of the sheet's own goes
    // too. The call changes _frames and not the set being walked, which is erased afterwards.
    for (const std::string& name : it->second) removeSpriteFrameByName(name);
    _framesOfSheet.erase(it);
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    // Retained before the old frame is released, so adding the same frame again under its name
    // can't destroy it. Unlike loading a sheet, this replaces a frame of the same name.
    frame->retain();
    auto it = _frames.find(name);
    if (it != _frames.end()) {
        it->second->release();
        it->second = frame;
    } else {
        _frames.emplace(name, frame);
    }
}

// The sheet's set keeps the name, so the sheet still counts as loaded; adding it again won't bring
// the frame back until removeSpriteFramesFromFile or removeSpriteFrames has run.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto it = _frames.find(name);
    if (it == _frames.end()) return;
    it->second->release();
    _frames.erase(it);
}

void SpriteFrameCache::removeSpriteFrames() {
    for (auto& kv : _frames) kv.second->release();
    _frames.clear();
    // Forgetting the sheets together with the frames lets each be loaded again; otherwise they'd
    // count as loaded with no frames behind them.
    _framesOfSheet.clear();
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = _frames.find(name);
    // The pointer is borrowed from the cache: a caller that needs the frame after it may have been
    // removed must retain it.
    return it == _frames.end() ? nullptr : it->second;
}

}  // namespace engine
