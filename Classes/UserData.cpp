/*
 * Holds the player's state in memory and keeps it on disk: settings in the key-value store, boards
 * as picture files and progress as one dictionary per package. Setters change the field first,
 * then the store, then flush; the results of flushes, board writes and progress writes meet in
 * noteWrite, which decides whether the player is told. Package names and puzzle keys become parts
 * of file names, so the board and progress calls check them before touching a file. Launch links
 * go through handleUrlScheme, which opens a shared puzzle or merges progress, and a recovery link
 * waits in _pendingLink until setGpgUser brings a name.
 */
#include "Classes/UserData.h"

#include <array>
#include <cstdio>
#include <functional>
#include <optional>

#include "Classes/DrawScene.h"
#include "Classes/GameScene.h"
#include "Classes/MessageQueue.h"
#include "Classes/MyResources.h"
#include "Classes/Package.h"
#include "Classes/Popup.h"
#include "Classes/UserPuzzlesScene.h"
#include "Classes/logic/Catalogue.h"
#include "Classes/logic/LaunchLink.h"
#include "Classes/logic/PackageList.h"
#include "Classes/logic/PackageName.h"
#include "Classes/logic/PuzzleCode.h"
#include "Classes/logic/SavedBoard.h"
#include "Classes/logic/TimeRecord.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/TextureCache.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/UserDefault.h"
#include "platform/JavaSide.h"

using engine::FileUtils;
using engine::UserDefault;
using engine::ValueMap;

namespace {

UserData* s_instance = nullptr;

// Both parts of a saved board's name; logs the one that may not become a path.
bool checkBoardName(const std::string& pkg, const std::string& key) {
    if (!PackageName::isValidPackageName(pkg)) {
        engine::log("invalid package name: %s", pkg.c_str());
        return false;
    }
    if (!PackageName::isValidPuzzleKey(key)) {
        engine::log("invalid puzzle key: %s", key.c_str());
        return false;
    }
    return true;
}

}  // namespace

std::string UserData::bgmPath(int index) {
    char path[32];
    // Index 0 gives "bgms/bgm01.mid" and index 9 gives "bgms/bgm10.mid". The buffer has room for
    // any int.
    std::snprintf(path, sizeof path, "bgms/bgm%02d.mid", index + 1);
    return path;
}

UserData* UserData::getInstance() {
    if (s_instance) return s_instance;
    // Stored before init: what init reaches (the package list asks MyResources for the locale,
    // which reads the language here) must find this instance, not build a second one.
    s_instance = new UserData();
    s_instance->init();
    return s_instance;
}

void UserData::destroyInstance() {
    if (!s_instance) return;
    UserData* old = s_instance;
    s_instance = nullptr;
    // The listener captured the old instance, so it is removed before the reference is dropped; a
    // later flush would otherwise call into a freed object.
    UserDefault::getInstance()->setFlushListener(nullptr);
    old->release();
}

bool UserData::init() {
    // A key missing from the store gives the default named here. These match the initial values in
    // the header, so change both together.
    UserDefault* store = UserDefault::getInstance();
    _lang = store->getStringForKey("lang", "");
    _bgm = store->getBoolForKey("bgm", false);
    _sfx = store->getBoolForKey("sfx", true);
    _padMode = store->getBoolForKey("pad_mode", false);
    _vibration = store->getBoolForKey("vibration", true);
    _hint = store->getBoolForKey("hint", true);
    _padDelay = store->getFloatForKey("pad_delay", 0.3f);
    _vibrationInTouch = store->getBoolForKey("vibration_in_touch", false);
    _vibrationIntensity = store->getIntegerForKey("vibration_intensity", 0);
    _overwriteWithoutToggle = store->getBoolForKey("overwrite_without_toggle", false);
    _endsWithX = store->getBoolForKey("ends_with_x", false);
    _smallKeypad = store->getBoolForKey("small_keypad", false);
    _batterySaving = store->getBoolForKey("battery_saving", true);
    _lastPkg = store->getStringForKey("last_pkg", "");
    _lastImg = store->getStringForKey("last_img", "");
    _lastImgName = store->getStringForKey("last_img_name", "");
    // A flush may report from another thread. noteWrite uses a field without a lock and may call
    // the app's callback, so such reports are moved to the main thread.
    store->setFlushListener([this](bool ok) {
        if (std::this_thread::get_id() == _mainThread) {
            noteWrite(ok);
        } else {
            MessageQueue::getInstance()->runOnMainThread([this, ok] { noteWrite(ok); });
        }
    });
    // Comes after the settings are read, because building the list needs the locale and that
    // depends on _lang.
    loadPkgs();
    return true;
}

void UserData::loadPkgs() {
    FileUtils* files = FileUtils::getInstance();
    std::string path = files->getWritablePath() + Catalogue::kFileName;
    // Stays without a value when there is no file, so the list builder can tell a missing
    // catalogue from an empty one.
    std::optional<std::string> catalogue;
    if (files->isFileExist(path)) catalogue = files->getStringFromFile(path);

    std::array<bool, PackageList::kPartnerCount> visited{};
    UserDefault* store = UserDefault::getInstance();
    // Partners count from 1 in the store and from 0 in the array: "quillfen_1_visited" fills
    // visited[0].
    for (int n = 1; n <= PackageList::kPartnerCount; ++n)
        visited[n - 1] = store->getBoolForKey("quillfen_" + std::to_string(n) + "_visited", false);

    _pkgs = PackageList::build(catalogue, MyResources::getInstance()->getLocaleCode(), visited, _pkgUrls);
}

// Shared by the plain on/off settings. The field is passed by reference and changed in place; the
// key must be the one init reads, or the choice is lost at the next start. An unchanged value
// costs no flush.
bool UserData::setFlag(bool& field, const char* key, bool on) {
    if (field != on) {
        field = on;
        UserDefault* store = UserDefault::getInstance();
        store->setBoolForKey(key, on);
        store->flush();
    }
    return on;
}

bool UserData::setSfx(bool on) {
    return setFlag(_sfx, "sfx", on);
}
bool UserData::setPadMode(bool on) {
    return setFlag(_padMode, "pad_mode", on);
}
bool UserData::setVibration(bool on) {
    return setFlag(_vibration, "vibration", on);
}
bool UserData::setHint(bool on) {
    return setFlag(_hint, "hint", on);
}
bool UserData::setVibrationInTouch(bool on) {
    return setFlag(_vibrationInTouch, "vibration_in_touch", on);
}
bool UserData::setOverwriteWithoutToggle(bool on) {
    return setFlag(_overwriteWithoutToggle, "overwrite_without_toggle", on);
}
bool UserData::setEndsWithX(bool on) {
    return setFlag(_endsWithX, "ends_with_x", on);
}
bool UserData::setBatterySaving(bool on) {
    return setFlag(_batterySaving, "battery_saving", on);
}
bool UserData::setSmallKeypad(bool on) {
    return setFlag(_smallKeypad, "small_keypad", on);
}

UserData::VibrationIntensity UserData::setVibrationIntensity(VibrationIntensity intensity) {
    // Stored as its number, so STRONG is kept as 2. Renumbering the enum would change the meaning
    // of values already saved.
    int value = static_cast<int>(intensity);
    if (_vibrationIntensity != value) {
        _vibrationIntensity = value;
        UserDefault* store = UserDefault::getInstance();
        store->setIntegerForKey("vibration_intensity", value);
        store->flush();
    }
    return intensity;
}

UserData::PadDelay UserData::setPadDelay(PadDelay delay) {
    switch (delay) {
        case PadDelay::NORMAL:
            _padDelay = 0.3f;
            break;
        case PadDelay::SLOW:
            _padDelay = 0.4f;
            break;
        // Takes FAST, and also any value outside the enum.
        default:
            _padDelay = 0.2f;
            break;
    }
    UserDefault* store = UserDefault::getInstance();
    store->setFloatForKey("pad_delay", _padDelay);
    store->flush();
    return delay;
}

UserData::PadDelay UserData::getPadDelay() const {
    // Exact comparison works as long as the store returns the very float that setPadDelay wrote.
    // Any other number, say 0.25, reads as NORMAL.
    if (_padDelay == 0.4f) return PadDelay::SLOW;
    if (_padDelay == 0.2f) return PadDelay::FAST;
    return PadDelay::NORMAL;
}

std::string UserData::setLang(const std::string& lang) {
    if (lang != _lang) {
        _lang = lang;
        UserDefault* store = UserDefault::getInstance();
        store->setStringForKey("lang", lang);
        store->flush();
        // Runs after _lang is set, since the locale is worked out from the language held here.
        MyResources::getInstance()->initLocale();
    }
    return lang;
}

bool UserData::setBgm(bool on) {
    UserDefault* store = UserDefault::getInstance();
    if (on != _bgm) {
        _bgm = on;
        store->setBoolForKey("bgm", on);
        store->flush();
    }
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    // Tested apart from the change above, so setBgm(true) starts silent music even when the
    // setting was already on. While music plays, a repeated call neither restarts it nor moves to
    // another track.
    if (on && !audio->isBackgroundMusicPlaying()) {
        // Advanced before playing, so every start of the music moves on to the next track. A
        // stored index out of range (negative included) is brought back into the list first.
        int stored = store->getIntegerForKey("bgm_no", 0) % kBgmCount;
        // In C++ the remainder keeps the sign: a stored -3 stays -3, becomes 7 here, and track
        // index 8 plays, "bgms/bgm09.mid". A stored 9 wraps round to index 0. With nothing stored
        // the first track played is index 1, "bgms/bgm02.mid".
        if (stored < 0) stored += kBgmCount;
        int next = (stored + 1) % kBgmCount;
        audio->playBackgroundMusic(bgmPath(next), true);
        store->setIntegerForKey("bgm_no", next);
        store->flush();
    } else if (!on && audio->isBackgroundMusicPlaying()) {
        audio->stopBackgroundMusic();
    }
    return on;
}

void UserData::setLastPlayedGame(const std::string& pkg, const std::string& img, const std::string& imgName) {
    // All three must match to skip the write; one difference rewrites all three keys under a
    // single flush, so the stored names stay a set.
    if (pkg == _lastPkg && img == _lastImg && imgName == _lastImgName) return;
    _lastPkg = pkg;
    _lastImg = img;
    _lastImgName = imgName;
    UserDefault* store = UserDefault::getInstance();
    store->setStringForKey("last_pkg", pkg);
    store->setStringForKey("last_img", img);
    store->setStringForKey("last_img_name", imgName);
    store->flush();
}

void UserData::setCurrentPlayingGame(const std::string& pkg, const std::string& img) {
    _currentPkg = pkg;
    _currentImg = img;
}

void UserData::makeBoardSizeparam(std::map<std::string, std::string>* params) const {
    // A null map, or a current key that is too short, leaves the parameters as they were.
    if (params && _currentImg.size() >= 2) (*params)["boardSize"] = _currentImg.substr(0, 2);
}

void UserData::setGpgUser(const std::string& id, const std::string& name) {
    _gpgId = id;
    _gpgName = name;
    // An empty name means that no player is known yet, so a waiting link goes on waiting.
    if (name.empty() || _pendingLink.empty()) return;
    std::string link;
    // Emptied before the link is queued, so a second call with a name cannot queue it again. The
    // task looks the instance up when it runs, and passes a non-empty link, which handleUrlScheme
    // uses without asking the Java side.
    link.swap(_pendingLink);
    MessageQueue::getInstance()->runOnMainThread([link] { UserData::getInstance()->handleUrlScheme(link); });
}

void UserData::setAgcUser(const std::string& id, const std::string& name) {
    _agcId = id;
    _agcName = name;
}

// ---- saved boards

std::string UserData::getSavedBoardPath(const std::string& pkg, const std::string& key) const {
    if (!checkBoardName(pkg, key)) return "";
    // "<pkg>.icon.png" and "<pkg>.icon_pressed.png" are the package's icons; "@" is in no key.
    const bool iconName = key == "icon" || key == "icon_pressed";
    return FileUtils::getInstance()->getWritablePath() + pkg + "." + key + (iconName ? "@board.png" : ".png");
}

namespace {

// Written through a temporary file, so a crash or a full disk leaves the last good board in place.
bool writeSavedBoard(const std::string& path,
                     const std::function<bool(std::vector<unsigned char>&)>& encode) {
    timeval record;
    start_record(&record);
    std::vector<unsigned char> png;
    bool written = false;
    // The callback lets both board types share this routine. A failed encoding touches no file and
    // is not reported to noteWrite, which counts write results.
    if (encode(png)) {
        written = FileUtils::getInstance()->writeDataToFile(png.data(), png.size(), path);
        if (!written) engine::log("cannot write the board: %s", path.c_str());
        UserData::getInstance()->noteWrite(written);
    } else {
        engine::log("cannot encode the board: %s", path.c_str());
    }
    // Pictures of this board shown later must come from the new file.
    engine::TextureCache::getInstance()->removeTextureForKey(path);
    end_record(&record, "saveBoard()");
    return written;
}

// False, touching no cell, when there is no file or it is no board picture.
template <class Target>
bool readSavedBoard(const std::string& path, Target& board) {
    // The same body serves both board types; the type of the target picks the decoder.
    FileUtils* files = FileUtils::getInstance();
    if (!files->isFileExist(path)) return false;
    timeval record;
    start_record(&record);
    engine::Data bytes = files->getDataFromFile(path);
    bool ok = SavedBoard::decode(bytes.data(), bytes.size(), board);
    end_record(&record, "loadSavedBoard()");
    return ok;
}

}  // namespace

bool UserData::saveBoard(const std::string& pkg, const std::string& key, const Cells& board, int size) {
    // Tested here as well as in getSavedBoardPath, which answers a bad name with an empty path
    // that must not reach the writer.
    if (!checkBoardName(pkg, key)) return false;
    // Cells is a grid of 30 x 30, so a larger side would ask for cells that do not exist. A side
    // of 0 passes this check.
    if (size < 0 || size > Board::kMaxSide) {
        engine::log("Assert failed: %s", "0 <= size <= 30");
        return false;
    }
    // Capturing the board by reference is enough, because writeSavedBoard calls the encoder before
    // it returns.
    return writeSavedBoard(getSavedBoardPath(pkg, key), [&board, size](std::vector<unsigned char>& png) {
        return SavedBoard::encode(board, size, png);
    });
}

bool UserData::saveBoard(const std::string& pkg, const std::string& key, const Board& board) {
    if (!checkBoardName(pkg, key)) return false;
    return writeSavedBoard(getSavedBoardPath(pkg, key), [&board](std::vector<unsigned char>& png) {
        return SavedBoard::encode(board, png);
    });
}

bool UserData::loadSavedBoard(const std::string& pkg, const std::string& key, Cells& board) {
    // The order matters: a refused name stops here, before an empty path is looked up as a file.
    return checkBoardName(pkg, key) && readSavedBoard(getSavedBoardPath(pkg, key), board);
}

bool UserData::loadSavedBoard(const std::string& pkg, const std::string& key, Board& board) {
    return checkBoardName(pkg, key) && readSavedBoard(getSavedBoardPath(pkg, key), board);
}

void UserData::removeSavedBoard(const std::string& pkg, const std::string& key) {
    if (!checkBoardName(pkg, key)) return;
    std::string path = getSavedBoardPath(pkg, key);
    FileUtils* files = FileUtils::getInstance();
    // Having nothing to remove is normal, so it is not logged. A failed removal is logged below,
    // but the caller is not told.
    if (!files->isFileExist(path)) return;
    int rc = files->removeFile(path);
    if (rc != 0) engine::log("remove file failed(%d): %s", rc, path.c_str());
}

// ---- progress dictionaries

std::string UserData::progressPath(const std::string& pkg) const {
    return FileUtils::getInstance()->getWritablePath() + pkg + ".plist";
}

ValueMap& UserData::loadDataForPkg(const std::string& pkg) {
    if (!PackageName::isValidPackageName(pkg)) {
        engine::log("invalid package name: %s", pkg.c_str());
        _rejectedPkgData.emplace_back();
        return _rejectedPkgData.back();
    }
    auto found = _pkgData.find(pkg);
    if (found != _pkgData.end()) return found->second;
    // Later calls return this same entry without reading the file. A std::map does not move its
    // entries as it grows, so references handed out for other packages stay valid.
    return _pkgData[pkg] = FileUtils::getInstance()->getValueMapFromFile(progressPath(pkg));
}

bool UserData::saveDataForPkg(const std::string& pkg, const ValueMap& data) {
    if (!PackageName::isValidPackageName(pkg)) {
        engine::log("invalid package name: %s", pkg.c_str());
        return false;
    }
    // Atomic (temporary file, then rename): a failed write keeps the last good progress.
    FileUtils* files = FileUtils::getInstance();
    const bool written = files->writeValueMapToFile(data, progressPath(pkg));
    // Callers often pass the very dictionary that loadDataForPkg returned, so data and cached may
    // be one object. The copy is then skipped. After a failed write the reload replaces that
    // object's contents, so the caller sees its own edits go back to what the file holds.
    ValueMap& cached = _pkgData[pkg];
    if (!written) {
        // Else the screens would show (and later writes would store) what the disk never got.
        cached = files->getValueMapFromFile(progressPath(pkg));
    } else if (&cached != &data) {
        cached = data;
    }
    // Reported after the cache is settled, so a callback that looks at the progress sees what was
    // kept.
    noteWrite(written);
    return written;
}

// Keeps a run of failures from telling the player again and again. With a callback that returns
// true, the results fail, fail, success, fail call it twice: at the first failure and at the last.
// If it returns false, the flag stays down and the next failure tries again.
void UserData::noteWrite(bool ok) {
    if (ok) {
        _writeFailureTold = false;
        return;
    }
    if (_writeFailureTold || !onWriteFailed) return;
    _writeFailureTold = onWriteFailed();
}

// ---- launch links

std::string get_url_scheme() {
    return platform::JavaSide::getUrlScheme();
}

void set_url_scheme(const char* url) {
    // Null is passed on as an empty string, which stands for no pending link.
    platform::JavaSide::setUrlScheme(url ? url : "");
}

void showUrlSchemeError(const std::string& message) {
    MyResources* res = MyResources::getInstance();
    // The message is shown as it is, because it is an error code with possible details; the other
    // two texts are looked up by key. If no popup can be made, nothing is shown.
    if (Popup* popup = Popup::createWithText(message + "\n\n" + res->getString("error_desc"),
                                             res->getString("error"), PopupButtons::OK))
        popup->show(nullptr);
}

namespace {

// Unlike showUrlSchemeError, takes resource keys for both the text and the title.
void showTextPopup(const std::string& textKey, const std::string& titleKey) {
    MyResources* res = MyResources::getInstance();
    if (Popup* popup =
            Popup::createWithText(res->getString(textKey), res->getString(titleKey), PopupButtons::OK))
        popup->show(nullptr);
}

}  // namespace

void UserData::declinePendingLink() {
    if (_pendingLink.empty()) return;
    // Cleared before the popup, so declining again finds nothing to answer.
    _pendingLink.clear();
    showUrlSchemeError("err_no_user");
}

void UserData::handleUrlScheme(std::string url) {
    // A link passed in by the caller is used directly and leaves the Java side's pending one
    // alone.
    if (url.empty()) {
        url = get_url_scheme();
        if (url.empty()) return;
        // Cleared before the link is handled, so that each of the early returns below leaves
        // nothing behind to be handled twice.
        set_url_scheme("");
        engine::log("handle url: %s", LaunchLink::forLog(url).c_str());
    }
    switch (LaunchLink::classify(url)) {
        case LaunchLink::Kind::NO_SCHEME:
            showUrlSchemeError("err_no_scheme");
            return;
        case LaunchLink::Kind::HELLO:
            return;
        case LaunchLink::Kind::PLAY: {
            engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
            // With no screen running, a play link is dropped; waiting in _pendingLink is for
            // recovery links.
            if (!scene || scene->getChildren().empty()) return;
            engine::Node* screen = scene->getChildren().front();
            // Opening the shared puzzle replaces the running scene, which would pull the player
            // out of a puzzle being solved or drawn.
            if (dynamic_cast<GameScene*>(screen) || dynamic_cast<DrawScene*>(screen)) {
                engine::log("pulo://play ignored");
                return;
            }
            const std::string action = LaunchLink::actionText(url);
            // The code names the board's saved file: the code alphabet only.
            if (!PuzzleCode::isInAlphabet(LaunchLink::playCode(action))) {
                showTextPopup("cannot_show_puzzle", "error");
                return;
            }
            // The receiver takes the code from index 9 up to the first '&', and the title from 9
            // characters after that '&', so the action text must keep this layout.
            changeSceneToGameSceneByUrl(action);
            return;
        }
        case LaunchLink::Kind::ACCOUNT:
            break;
    }
    if (_gpgName.empty()) {
        // The player has already turned sign-in down, so the link is answered with an error at
        // once instead of waiting for a name.
        if (UserDefault::getInstance()->getBoolForKey("gpg_cancelled", false)) {
            showUrlSchemeError("err_no_user");
            return;
        }
        // Only the newest link waits; setGpgUser hands it back.
        _pendingLink = url;
        return;
    }
    LaunchLink::Recovery link = LaunchLink::parseRecovery(url);
    // This error is handled first because the link then has no player to compare. Other parsing
    // errors wait until after the name check, so a link meant for someone else reports the
    // mismatch and not its other errors.
    if (link.error == "err_no_user") {
        showUrlSchemeError(link.error);
        return;
    }
    // The match is made against _gpgName alone. _agcName merely adds a second popup, so the player
    // can see both names next to the one in the link.
    if (link.user != _gpgName) {
        showUrlSchemeError("err_auth_user\n(" + link.user + "/" + _gpgName + ")");
        if (!_agcName.empty()) showUrlSchemeError("err_auth_user\n(" + link.user + "/" + _agcName + ")");
        return;
    }
    if (!link.error.empty()) {
        showUrlSchemeError(link.error);
        return;
    }
    {
        // The inner block ends the package object's life before the success popup is made. A
        // package that does not load stops here, with nothing merged.
        Package pkg(link.pkg, true);
        if (!pkg.isLoaded()) {
            showUrlSchemeError("err_load_pkg");
            return;
        }
        pkg.mergeByteArray(link.data, nullptr, nullptr);
    }
    showTextPopup("success_desc", "success");
}
