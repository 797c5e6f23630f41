#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Image;
class ZipFile;
}  // namespace engine

// Reverses the four bytes of the value in place.
void swap_byte_order(uint32_t* value);

// One puzzle package: a zip archive "<name>.pkg" whose entries are encrypted with the package
// password. Opening it makes sure a local copy exists in the writable directory (copied from the
// assets' "packages/" when the sizes differ), reads the index of the current locale, attaches
// each puzzle's progress, optionally decodes every picture, and extracts the two icons next to
// the archive. Main thread only; callers hold it by shared pointer.
class Package {
public:
    enum class LoadState : int { NOT_LOADED = 0, WITHOUT_IMAGES = 1, WITH_IMAGES = 2 };

    struct Puzzle {
        std::string name;  // puzzle key
        std::string title;
        engine::Image* image = nullptr;  // retained by the package; null until loaded
        bool cleared = false;
        int clearedPlayTime = 0;  // ms
        int playTime = 0;         // ms
    };

    // An unreadable archive gives NOT_LOADED and is deleted from the writable directory (the
    // asset copy or a new download restores it). A name that may not become a file name gives
    // NOT_LOADED and touches nothing.
    Package(const std::string& name, bool withoutImages);
    ~Package();
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    // True when the index was read (and, with pictures, every picture decoded).
    bool readPackage(bool withoutImages);
    // The puzzle of that key with its picture decoded when it was not yet; null when the package
    // has no such puzzle. The picture stays null when it cannot be read.
    Puzzle* loadImage(const std::string& key);
    // Decodes every picture not loaded yet; false at the first that cannot be loaded.
    bool loadAllImages();
    void unloadAllImages();
    void unloadAllImagesExcept(std::string key);
    std::string getIconPath(bool pressed) const;
    // The local archive of a package: the writable directory, the name, ".pkg".
    static std::string archivePath(const std::string& name);

    // The puzzles' progress as the byte array of ProgressBytes, in the index order.
    std::vector<uint8_t> convertToByteArray() const;
    // Merges a received array: a better or new remote time is taken into the puzzles and the
    // progress dictionary (saved when it changed). When the array lacks local progress or has the
    // wrong length it is replaced by the merged progress. Recounts _clearedCount.
    void mergeByteArray(std::vector<uint8_t>& bytes, bool* requireRemoteUpdate, bool* localUpdated);
    bool isLoaded() const { return _state != static_cast<int>(LoadState::NOT_LOADED); }
    LoadState getState() const { return static_cast<LoadState>(_state); }

    int _state = static_cast<int>(LoadState::NOT_LOADED);
    std::string _name;
    std::string _title;
    std::string _path;
    std::vector<Puzzle> _puzzles;
    int _clearedCount = 0;
    int _puzzleCount = 0;

private:
    bool makeLocalCopy(const std::string& assetPath, const std::string& localPath) const;
    // The picture of the puzzle from an open archive, retained; null when it cannot be read
    // (logged with missingText) or decoded.
    engine::Image* readImage(engine::ZipFile& zip, const std::string& key, const char* missingText) const;
    void extractIcon(engine::ZipFile& zip, const char* entry, const std::string& path) const;

    // Never logged, shown or stored.
    std::string _password;
};
