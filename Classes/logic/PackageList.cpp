/*
 * Assembles the strip's names in a fixed order: built-in names, partner names, catalogue ids and a
 * closing "more". A catalogue entry passes two checks that both rest on PackageName: a refused id
 * drops the whole entry, a refused URL drops only the URL. The names are returned, while accepted
 * URLs go straight into the caller's map.
 */
#include "Classes/logic/PackageList.h"

#include <algorithm>
#include <string_view>

#include "Classes/logic/Catalogue.h"
#include "Classes/logic/PackageName.h"
#include "engine/base/Log.h"

namespace {

constexpr std::string_view kCataloguePrefix = "pkg_";

bool hasCataloguePrefix(const std::string& id) {
    return id.compare(0, kCataloguePrefix.size(), kCataloguePrefix) == 0;
}

}  // namespace

// 31 listed names, 39 numbered ones and the last one make 71. The list is built on first use and
// shared by reference, so build copies it before appending.
const std::vector<std::string>& PackageList::fixedNames() {
    static const std::vector<std::string> kNames = [] {
        std::vector<std::string> v = {
            "animals",      "foods",        "life",         "rpg",          "travels",      "sf",
            "winter",       "office",       "home",         "user_puzzles", "sf_1",         "sf_2",
            "winter_1",     "winter_2",     "turkey",       "fairytales_1", "fairytales_2", "fairytales_3",
            "fairytales_4", "fairytales_5", "fairytales_6", "hknmacau",     "farm_1",       "spring_1",
            "spring_2",     "summer_1",     "fall_1",       "fall_2",       "worldfoods",   "worlddesserts",
            "stationery_1"};
        for (int i = 1; i <= 39; ++i) v.push_back("ugc_" + std::to_string(i));
        v.push_back("fendal_1");
        return v;
    }();
    return kNames;
}

bool PackageList::isCataloguePackageId(const std::string& id) {
    // The prefix test runs first so that substr cannot start past the end of a short id. "pkg_"
    // alone leaves an empty rest, which is refused.
    return hasCataloguePrefix(id) && PackageName::isValidPackageName(id.substr(kCataloguePrefix.size()));
}

bool PackageList::isPackageUrlFor(const std::string& id, const std::string& url) {
    return PackageName::lastPathSegment(url) == id + ".pkg";
}

std::vector<std::string> PackageList::build(const std::optional<std::string>& catalogueText,
                                            const std::string& localeCode,
                                            const std::array<bool, kPartnerCount>& partnerVisited,
                                            std::map<std::string, std::string>& pkgUrls) {
    std::vector<std::string> pkgs = fixedNames();

    // In Korea the partner packages appear once the player has taken them from the catalogue.
    bool korean = localeCode.compare(0, 2, "ko") == 0;
    for (int n = 1; n <= kPartnerCount; ++n)
        if (!korean || partnerVisited[n - 1]) pkgs.push_back("quillfen_" + std::to_string(n));
    pkgs.push_back("kelpstrider");

    std::vector<std::string> ids;
    for (const auto& entry : Catalogue::packageEntries(catalogueText)) {
        if (!hasCataloguePrefix(entry.id)) continue;
        // The id names the archive and its files in the writable directory.
        if (!isCataloguePackageId(entry.id)) {
            engine::log("catalogue package refused: %s", entry.id.c_str());
            continue;
        }
        // Listed before the URL is looked at: a package with a missing or refused URL still
        // appears, and a URL that pkgUrls already holds for it stays.
        ids.push_back(entry.id);
        if (!entry.url) continue;
        if (isPackageUrlFor(entry.id, *entry.url)) {
            pkgUrls[entry.id] = *entry.url;
        } else {
            engine::log("catalogue package url refused: %s %s", entry.id.c_str(), entry.url->c_str());
        }
    }
    // pkgs grows while it is searched, so an id the catalogue repeats is added once, at its first
    // place.
    for (const auto& id : ids)
        if (std::find(pkgs.begin(), pkgs.end(), id) == pkgs.end()) pkgs.push_back(id);
    pkgs.push_back("more");
    return pkgs;
}
