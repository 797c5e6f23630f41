#pragma once

#include <optional>
#include <string>

// The ad settings file "ads.json" from the maker's server, kept in the writable directory. Every
// member is optional; a value of the wrong JSON type counts as absent. One reader for the ad
// weights, the ad networks' ids and the web pages' base address.
struct AdSettings {
    static constexpr const char* kFileName = "ads.json";

    // The weights: a number that is negative or beyond the float's range counts as absent.
    std::optional<float> fullscreenAdmob;                  // "android"/"fullscreen"/"admob"
    std::optional<float> fullscreenUnityadsVideo;          // .../"unityads_video"
    std::optional<float> fullscreenUnityadsRewardedVideo;  // .../"unityads_rewarded_video"
    std::optional<std::string> fullscreenAdmobUnitId;      // .../"admob_unit_id"
    std::optional<std::string> unityadsGameId;             // .../"unityads_game_id"
    std::optional<std::string> bannerAdmobUnitId;          // "android"/"banner"/"admob_unit_id"
    std::optional<int> rewardedMinSize;                    // "android"/"rewarded"/"min_size"
    std::optional<int> rewardedIntervalSec;                // "android"/"rewarded"/"interval_sec"
    std::optional<std::string> appUrl;                     // "app_url"

    // A document's text. False, with "ads.json doc.IsObject()" logged, when its root is not an
    // object (a parse failure included); `out` is left as it was then.
    static bool parse(const std::string& text, AdSettings& out);

    enum class Stored { MISSING, UNREADABLE, NOT_OBJECT, OK };
    // The stored copy. MISSING: no file; UNREADABLE: there but nothing read (empty included).
    static Stored readStored(AdSettings& out);

    // Ids that the file may put in place of the built-in ones: non-empty, at most 128 letters,
    // digits and "-", "_", ".", "~", "/", ":". Others keep the built-in value.
    static bool isAcceptedId(const std::string& id);
};
