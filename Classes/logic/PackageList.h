#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The ordered package names of the title screen's strip and the archive URLs of catalogue
// packages. Engine-free: UserData::loadPkgs reads the stored "items.json", the locale and the
// partner flags and hands them here.
class PackageList {
public:
    static constexpr int kPartnerCount = 6;

    // The names built into the game, in strip order (71).
    static const std::vector<std::string>& fixedNames();

    // "pkg_" followed by one or more of [A-Za-z0-9_-].
    static bool isCataloguePackageId(const std::string& id);
    // The archive URL of id: its last path segment is id + ".pkg".
    static bool isPackageUrlFor(const std::string& id, const std::string& url);

    // catalogueText: the stored catalogue, nullopt when there is none or it cannot be read.
    // partnerVisited[N - 1]: the flag "quillfen_N_visited" (only read in the "ko" locale).
    // pkgUrls gains or overwrites the URLs of the catalogue's packages; none is removed.
    static std::vector<std::string> build(const std::optional<std::string>& catalogueText,
                                          const std::string& localeCode,
                                          const std::array<bool, kPartnerCount>& partnerVisited,
                                          std::map<std::string, std::string>& pkgUrls);
};
