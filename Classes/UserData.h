#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Classes/logic/Board.h"
#include "Classes/logic/SavedBoard.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"

// The player's data: settings mirrored in the key-value store, saved boards, per-package progress
// and the package list. Main thread only.
//
// The fields are read directly by the other classes; every field that has a key in the store is
// written only through its setter.
// The Java side's pending launch link: "" when none (or when the method is missing).
std::string get_url_scheme();
void set_url_scheme(const char* url);
// The error popup of a launch link: the code, a blank line and the "error_desc" text.
void showUrlSchemeError(const std::string& message);

class UserData : public engine::Ref {
public:
    enum class PadDelay : int { NORMAL = 0, SLOW = 1, FAST = 2 };
    enum class VibrationIntensity : int { NORMAL = 0, MEDIUM = 1, STRONG = 2 };

    // The shared board type: 30 x 30 cells, row-major, rows from the top.
    using Cells = SavedBoard::Cells;

    // Background music tracks under "bgms/", in rotation order.
    static constexpr int kBgmCount = 10;
    static std::string bgmPath(int index);

    static UserData* getInstance();

    bool init();

    // Rebuilds _pkgs from the fixed names, the partner packages, the stored catalogue
    // "<writable>/items.json" and "more"; adds the catalogue's archive URLs to _pkgUrls.
    void loadPkgs();

    // Each stores a changed value, writes it to the store and flushes; an unchanged value writes
    // nothing. Each returns the value it was given.
    bool setBgm(bool on);
    bool setSfx(bool on);
    bool setPadMode(bool on);
    bool setVibration(bool on);
    bool setHint(bool on);
    bool setVibrationInTouch(bool on);
    bool setOverwriteWithoutToggle(bool on);
    bool setEndsWithX(bool on);
    bool setBatterySaving(bool on);
    bool setSmallKeypad(bool on);
    VibrationIntensity setVibrationIntensity(VibrationIntensity intensity);
    // Written and flushed every time, even when unchanged.
    PadDelay setPadDelay(PadDelay delay);
    PadDelay getPadDelay() const;
    std::string setLang(const std::string& lang);
    void setLastPlayedGame(const std::string& pkg, const std::string& img, const std::string& imgName);

    // Memory only.
    void setCurrentPlayingGame(const std::string& pkg, const std::string& img);
    // A recovery link that waited for the player is handled (next frame) once a name is known.
    void setGpgUser(const std::string& id, const std::string& name);
    void setAgcUser(const std::string& id, const std::string& name);
    // The ad-click events' "boardSize": the first two characters of the puzzle being played (its
    // side); nothing while no puzzle key of two characters or more is current.
    void makeBoardSizeparam(std::map<std::string, std::string>* params) const;

    // Saved boards: "<writable>/<pkg>.<key>.png", the board's picture (SavedBoard). Only the
    // first size x size cells are stored.
    // False when nothing was written (the old file stays).
    bool saveBoard(const std::string& pkg, const std::string& key, const Cells& board, int size);
    bool saveBoard(const std::string& pkg, const std::string& key, const Board& board);
    // False, touching no cell, when there is no file or it is not a board picture (not 8-bit
    // RGBA, wider or taller than 30, undecodable). Cells beyond the picture keep their values.
    bool loadSavedBoard(const std::string& pkg, const std::string& key, Cells& board);
    bool loadSavedBoard(const std::string& pkg, const std::string& key, Board& board);
    void removeSavedBoard(const std::string& pkg, const std::string& key);
    // "" (logged) for a name that may not become a path. The keys "icon" and "icon_pressed" get a
    // name no key can have, apart from the package's extracted icons.
    std::string getSavedBoardPath(const std::string& pkg, const std::string& key) const;

    // The package's cached progress dictionary, read from "<writable>/<pkg>.plist" on first use.
    // Callers may edit it in place and store it with saveDataForPkg. A name that may not become a
    // path gets an empty map of its own (logged), which is never stored.
    engine::ValueMap& loadDataForPkg(const std::string& pkg);
    // Written atomically; the cache becomes equal to the dictionary. False when the write failed:
    // the cache is then read back from the file, so memory tells what the disk holds.
    bool saveDataForPkg(const std::string& pkg, const engine::ValueMap& data);

    // Every write of the player's data (progress, boards, settings flushes) reports here. The
    // first failure after a success goes to onWriteFailed; later ones only log.
    void noteWrite(bool ok);
    // Set by the app: tells the player of a failed write (the store makes no view). True when the
    // player was told; until then every failure is passed on again. Main thread.
    std::function<bool()> onWriteFailed;

    // Settings.
    std::string _lang;
    bool _bgm = false;
    bool _sfx = true;
    bool _padMode = false;
    bool _vibration = true;
    bool _hint = true;
    float _padDelay = 0.3f;
    bool _vibrationInTouch = false;
    int _vibrationIntensity = 0;
    bool _overwriteWithoutToggle = false;
    bool _endsWithX = false;
    bool _batterySaving = true;
    bool _smallKeypad = false;
    std::string _lastPkg;
    std::string _lastImg;
    std::string _lastImgName;
    // Memory only.
    std::string _currentPkg;
    std::string _currentImg;
    std::string _gpgId;
    std::string _gpgName;
    std::string _agcId;
    std::string _agcName;
    // Package list, progress cache, catalogue download table.
    std::vector<std::string> _pkgs;
    std::map<std::string, engine::ValueMap> _pkgData;
    std::map<std::string, std::string> _pkgUrls;

    // Launch links: an empty url fetches (and clears) the pending one of the Java side. A "play"
    // link opens the shared puzzle; a recovery link merges a package's progress for the
    // signed-in player, waiting (the newest one only) until a player is known.
    void handleUrlScheme(std::string url);
    // The player declined sign-in: a waiting recovery link is answered with its error once.
    void declinePendingLink();
    std::string _pendingLink;

    // Drops the instance; the next getInstance builds a new one from the store. For tests.
    static void destroyInstance();

private:
    UserData() = default;
    ~UserData() override = default;

    bool setFlag(bool& field, const char* key, bool on);
    std::string progressPath(const std::string& pkg) const;

    // Handed out, one each call, for a package name that may not become a path; never read from or
    // written to a file. A deque keeps earlier references valid.
    std::deque<engine::ValueMap> _rejectedPkgData;
    bool _writeFailureTold = false;
    // The thread the store was created on; flushes from others (the game service's) are told there.
    std::thread::id _mainThread = std::this_thread::get_id();
};
