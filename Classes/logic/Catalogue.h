#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Display record of one catalogue item.
struct ItemInfo {
    std::string id;
    std::string title;        // the item's name in the player's language
    std::string description;  // its description in the player's language
    std::string statusText;   // "downloaded" once visited, else "free" (string-table texts)
};

// The catalogue file "items.json": its one parser. Engine-free: the caller reads the file and
// gives what the parse needs (locale, visited flags, string table, asset names); the catalogue
// screen and the package list both go through here.
class Catalogue {
public:
    static constexpr const char* kFileName = "items.json";

    struct Item {
        std::string id;
        std::map<std::string, std::string> name;  // "en", "ko", "ja"
        std::map<std::string, std::string> desc;  // "en", "ko", "ja" (empty when absent)
        std::string icon = "img_missing.png";     // local file name of the icon
        std::string url;
        int minRes = 0;
        bool hardBg = false;
        bool isNew = false;
        bool sale = false;
        bool hide = false;
        bool free = false;
        std::shared_ptr<ItemInfo> info;
    };

    struct Options {
        std::string locale = "en";
        // The item's visited flag (key-value store: id + "_visited"); null = never visited.
        std::function<bool(const std::string& id)> isVisited;
        // String-table look-up for the status texts; null = the keys themselves.
        std::function<std::string(const std::string& key)> getString;
        // Whether a bare file name is one of the app's assets; null = none is.
        std::function<bool(const std::string& name)> isAssetName;
    };

    struct Parsed {
        std::vector<Item> items;                       // shown items first, then hidden ones
        std::vector<std::shared_ptr<ItemInfo>> infos;  // in file order
        // Icon and banner URLs to fetch into the writable directory, in order: each local name
        // once, empty and refused names left out.
        std::vector<std::string> downloads;
        // The file has no banner object: the stored banners are to be deleted.
        bool removeStoredBanners = false;
    };

    // One element of "items" as the package list reads it: the top-level id and url, each
    // absent unless a string.
    struct PackageEntry {
        std::string id;
        std::optional<std::string> url;
    };

    // The stored banners, by language "en", "ko", "ja".
    static const std::vector<std::string>& bannerFileNames();

    // text: the file's contents, nullopt when it could not be read. Failures are logged as the
    // failed assertions of the format and give an empty result.
    static Parsed parseItems(const std::optional<std::string>& text, const Options& options);

    // Every object element of "items" that has a string "id", in file order (repeats kept).
    static std::vector<PackageEntry> packageEntries(const std::optional<std::string>& text);

    // An item id whose visited key (id + "_visited") is none of the keys the app keeps for
    // itself ("help_visited", "game_pad_visited"). Items with other ids are left out.
    static bool isItemIdAllowed(const std::string& id);

    // A picture the catalogue may store under this name: a safe file name that is none of the
    // files the game writes itself (archives, progress and settings plists, saved boards,
    // extracted icons, items.json, ads.json, the share picture) and no asset.
    static bool isPictureNameAllowed(const std::string& name,
                                     const std::function<bool(const std::string&)>& isAssetName);
};
