/*
 * Opens a password-protected puzzle archive, working on a copy in the writable folder.
 * Construction does the whole opening: it checks the name, derives the password, refreshes the
 * copy from the asset, reads the index, joins each puzzle with its saved progress and extracts the
 * icons. Puzzle images are read then, or later on demand by opening the archive again, and each
 * puzzle owns one reference to its image until it is unloaded. Progress can also be turned into
 * bytes and merged back, which updates the puzzles and the saved data together.
 */
#include "Classes/Package.h"

#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>

#include "Classes/MyResources.h"
#include "Classes/UserData.h"
#include "Classes/logic/PackageIndex.h"
#include "Classes/logic/PackageName.h"
#include "Classes/logic/PackagePassword.h"
#include "Classes/logic/ProgressBytes.h"
#include "Classes/logic/PuzzleProgress.h"
#include "Classes/logic/TimeRecord.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Image.h"
#include "engine/base/Log.h"
#include "engine/base/ZipFile.h"

using engine::FileUtils;

namespace {

// Size of a regular file, or -1.
long long fileSize(const std::string& path) {
    struct stat st;
    // A directory at the path gives -1, just as a missing file does.
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<long long>(st.st_size);
}

// Writes bytes in full or not at all (temporary file, then rename); logged either way. Both
// callers write copies that the next opening makes again when they are damaged (a package copy
// that does not open is removed, an icon is dated only once written), so the launch does not
// wait for the disk.
bool copyBytes(const void* data, size_t size, const std::string& path) {
    if (!FileUtils::getInstance()->writeCopyToFile(data, size, path)) {
        engine::log("cannot open a file in wb mode: %s", path.c_str());
        return false;
    }
    engine::log("copied: %s (%d bytes)", path.c_str(), static_cast<int>(size));
    return true;
}

}  // namespace

Package::Package(const std::string& name, bool withoutImages) : _name(name) {
    // The name becomes part of file paths and the source of the password, so it is checked before
    // either use.
    if (!PackageName::isValidPackageName(name)) {
        engine::log("invalid package name: %s", name.c_str());
        return;
    }
    _password = PackagePassword::derive(name);
    if (readPackage(withoutImages)) {
        _state = static_cast<int>(withoutImages ? LoadState::WITHOUT_IMAGES : LoadState::WITH_IMAGES);
        return;
    }
    _state = static_cast<int>(LoadState::NOT_LOADED);
    const std::string local = archivePath(_name);
    // makeLocalCopy compares sizes only, so a damaged copy of the right size would be kept on
    // every opening. Deleting it makes the next opening copy the asset again.
    if (FileUtils::getInstance()->isFileExist(local)) {
        if (FileUtils::getInstance()->removeFile(local) == 0) {
            engine::log("pkg file seems like corrupted: %s deleted", local.c_str());
        } else {
            engine::log("pkg file seems like corrupted: %s delete failed", local.c_str());
        }
    }
}

Package::~Package() {
    unloadAllImages();
}

bool Package::makeLocalCopy(const std::string& assetPath, const std::string& localPath) const {
    FileUtils* files = FileUtils::getInstance();
    long long assetSize = fileSize(files->fullPathForFilename(assetPath));
    long long localSize = fileSize(localPath);
    // Without an asset the package can still open from a copy already in the writable folder.
    if (assetSize < 0) return localSize >= 0;
    // Only the size tells an updated asset from the local copy: a downloaded or restored copy of
    // the same size is kept as it is.
    if (localSize != assetSize) {
        engine::Data bytes = files->getDataFromFile(assetPath);
        copyBytes(bytes.data(), bytes.size(), localPath);
    }
    return true;
}

engine::Image* Package::readImage(engine::ZipFile& zip, const std::string& key,
                                  const char* missingText) const {
    long size = 0;
    unsigned char* data = zip.getFileData(key + ".png", _password, &size);
    if (!data) {
        ENGINE_ASSERT(false, missingText);
        return nullptr;
    }
    // The reference from new passes to the caller, which stores it in a puzzle; a failed decode
    // releases it here.
    engine::Image* image = new engine::Image();
    bool ok = image->initWithImageData(data, static_cast<size_t>(size));
    // Freed before the result is checked, so neither outcome leaks the buffer.
    std::free(data);
    if (!ok) {
        image->release();
        return nullptr;
    }
    return image;
}

bool Package::readPackage(bool withoutImages) {
    timeval record;
    start_record(&record);
    std::string assetPath = "packages/" + _name + ".pkg";
    std::string localPath = archivePath(_name);
    if (!makeLocalCopy(assetPath, localPath)) return false;

    // Kept because loadImage and loadAllImages open the archive again after this ZipFile is gone.
    _path = localPath;
    const engine::ValueMap& progress = UserData::getInstance()->loadDataForPkg(_name);

    engine::ZipFile zip(_path);
    long size = 0;
    unsigned char* data = zip.getFileData(PackageIndex::kFileName, _password, &size);
    if (!data) {
        ENGINE_ASSERT(false, "index.json data != null");
        return false;
    }
    PackageIndex index;
    const bool parsed =
        PackageIndex::parse(reinterpret_cast<const char*>(data), static_cast<size_t>(size), index);
    std::free(data);
    if (!parsed) {
        ENGINE_ASSERT(false, "doc is object");
        return false;
    }

    _clearedCount = 0;
    _puzzleCount = 0;
    // A missing locale, or one that is not an object, lists no puzzles.
    if (const PackageIndex::Locale* locale = index.find(MyResources::getInstance()->getLocaleCode())) {
        if (locale->title) _title = *locale->title;
        for (const PackageIndex::Puzzle& listed : locale->puzzles) {
            Puzzle puzzle;
            puzzle.name = listed.key;
            puzzle.title = listed.title;
            if (!withoutImages) {
                puzzle.image = readImage(zip, listed.key, "image data != null");
                // One unreadable image fails the whole package, and the constructor then removes
                // the local copy. Images of the puzzles already listed stay in _puzzles until the
                // destructor releases them.
                if (!puzzle.image) return false;
            }
            const PuzzleProgress::Entry entry = PuzzleProgress::entryOf(progress, listed.key);
            puzzle.cleared = entry.cleared;
            puzzle.clearedPlayTime = entry.clearedPlayTime;
            puzzle.playTime = entry.playTime;
            if (puzzle.cleared) ++_clearedCount;
            ++_puzzleCount;
            _puzzles.push_back(std::move(puzzle));
        }
    }

    extractIcon(zip, "icon.png", getIconPath(false));
    extractIcon(zip, "icon_pressed.png", getIconPath(true));
    end_record(&record, "readPackage()");
    return true;
}

// Uses the icon file's modification time as its version: when it equals the date of the zip entry,
// the extraction is skipped.
void Package::extractIcon(engine::ZipFile& zip, const char* entry, const std::string& path) const {
    long long stored = FileUtils::getInstance()->getFileModificationTime(path);
    time_t localTime = stored < 0 ? 0 : static_cast<time_t>(stored);
    struct tm date = {};
    bool dated = zip.getFileModTime(entry, &date) == 0;
    // The entry's date is read as local time, so after a change of the device's time zone the
    // values differ and the icon is extracted once more.
    time_t entryTime = dated ? std::mktime(&date) : 0;
    if (dated && entryTime == localTime) return;

    long size = 0;
    unsigned char* data = zip.getFileData(entry, _password, &size);
    if (!data) {
        ENGINE_ASSERT(false, "zip data != nullptr");
        return;
    }
    bool written = copyBytes(data, static_cast<size_t>(size), path);
    std::free(data);
    // The date marks a complete icon; an unreadable one is never set, so the next opening
    // extracts the icon again.
    if (!written || !dated) return;
    // This stamps the file with the value that the comparison above expects at the next opening.
    struct utimbuf times;
    times.actime = entryTime;
    times.modtime = entryTime;
    if (::utime(path.c_str(), &times) != 0) {
        engine::log("cannot utime(%s, %ld)", path.c_str(), static_cast<long>(entryTime));
    }
}

// Returns null only for an unknown key. When the image cannot be read the puzzle is still returned
// with a null image, so callers have to check both. The pointer leads into _puzzles and lasts only
// as long as that vector is unchanged.
Package::Puzzle* Package::loadImage(const std::string& key) {
    timeval record;
    start_record(&record);
    for (Puzzle& puzzle : _puzzles) {
        if (puzzle.name != key) continue;
        if (!puzzle.image) {
            engine::ZipFile zip(_path);
            puzzle.image = readImage(zip, key, "data != nullptr");
        }
        end_record(&record, "loadImage()");
        return &puzzle;
    }
    return nullptr;
}

bool Package::loadAllImages() {
    timeval record;
    start_record(&record);
    engine::ZipFile zip(_path);
    bool ok = true;
    for (Puzzle& puzzle : _puzzles) {
        // Images already present are skipped, so a call after a failure resumes at the first
        // missing one. The loop stops at the first failure and keeps what it has loaded.
        if (puzzle.image) continue;
        puzzle.image = readImage(zip, puzzle.name, "data != nullptr");
        if (!puzzle.image) {
            engine::log("load failed: %s", puzzle.name.c_str());
            ok = false;
            break;
        }
    }
    end_record(&record, "loadAllImages()");
    return ok;
}

void Package::unloadAllImages() {
    for (Puzzle& puzzle : _puzzles) {
        if (puzzle.image) puzzle.image->release();
        // Clearing the pointer prevents a second release on a repeated call and lets loadImage
        // read the image again.
        puzzle.image = nullptr;
    }
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the key is taken by value, as callers expect
void Package::unloadAllImagesExcept(std::string key) {
    for (Puzzle& puzzle : _puzzles) {
        // A key that matches no puzzle leaves no exception, so all images are released.
        if (puzzle.name == key) continue;
        if (puzzle.image) puzzle.image->release();
        puzzle.image = nullptr;
    }
}

std::string Package::getIconPath(bool pressed) const {
    // For a package "abc" the icons are "abc.icon.png" and "abc.icon_pressed.png", beside the
    // archive "abc.pkg".
    return FileUtils::getInstance()->getWritablePath() + _name +
           (pressed ? ".icon_pressed.png" : ".icon.png");
}

std::string Package::archivePath(const std::string& name) {
    return FileUtils::getInstance()->getWritablePath() + name + ".pkg";
}

void swap_byte_order(uint32_t* value) {
    // For 0x11223344 the four terms are 0x11, 0x2200, 0x330000 and 0x44000000, which join to
    // 0x44332211.
    const uint32_t v = *value;
    *value = (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24);
}

namespace {

std::vector<ProgressBytes::Puzzle> progressOf(const std::vector<Package::Puzzle>& puzzles) {
    std::vector<ProgressBytes::Puzzle> out;
    out.reserve(puzzles.size());
    // The order is kept, because mergeByteArray uses the positions in this list as indexes into
    // _puzzles.
    for (const Package::Puzzle& p : puzzles) out.push_back({p.cleared, p.clearedPlayTime});
    return out;
}

}  // namespace

std::vector<uint8_t> Package::convertToByteArray() const {
    return ProgressBytes::fromPuzzles(progressOf(_puzzles));
}

// Takes over the solves that ProgressBytes::merge selects from the given bytes, in the puzzles and
// in the saved data. The bytes are rewritten only when the remote side needs an update, and either
// result pointer may be null.
void Package::mergeByteArray(std::vector<uint8_t>& bytes, bool* requireRemoteUpdate, bool* localUpdated) {
    std::vector<ProgressBytes::Puzzle> progress = progressOf(_puzzles);
    const ProgressBytes::Merge m = ProgressBytes::merge(bytes, progress);
    if (m.lengthMismatch) engine::log("incorrect image count!!!");
    UserData* ud = UserData::getInstance();
    engine::ValueMap& data = ud->loadDataForPkg(_name);
    for (const ProgressBytes::Taken& t : m.taken) {
        Puzzle& p = _puzzles[t.index];
        p.cleared = true;
        p.clearedPlayTime = t.time;
        PuzzleProgress::Entry entry;
        if (t.newEntry) {
            // A fresh entry: an unfinished attempt's time belongs to no solve.
            data[p.name] = engine::Value(engine::ValueMap());
            p.playTime = 0;
        } else {
            // The stored entry is read first so that its unchanged fields, such as playTime,
            // survive the write below.
            entry = PuzzleProgress::entryOf(data, p.name);
        }
        entry.cleared = true;
        entry.clearedPlayTime = t.time;
        PuzzleProgress::setEntry(data, p.name, entry);
    }
    // Has to follow the loop, since the new bytes are made from the puzzles just updated.
    if (m.requireRemoteUpdate) bytes = convertToByteArray();
    if (m.localUpdated) ud->saveDataForPkg(_name, data);
    if (requireRemoteUpdate) *requireRemoteUpdate = m.requireRemoteUpdate;
    if (localUpdated) *localUpdated = m.localUpdated;
    // Counted afresh instead of incremented, so a puzzle that was already cleared is not counted
    // twice.
    _clearedCount = 0;
    for (const Puzzle& p : _puzzles)
        if (p.cleared) ++_clearedCount;
}
