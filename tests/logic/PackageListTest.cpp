/*
 * Checks how PackageList::build puts the list together: the fixed names, the partner entries that
 * the locale and the visited flags allow, "kelpstrider", the accepted catalogue ids and last
 * "more". Catalogue text is optional, and its ids and URLs are checked separately, so a package
 * can be listed without a URL. Accepted URLs go into a map that the caller owns and that keeps its
 * entries from one build to the next. Most expectations use tail(), which cuts off the fixed names
 * to leave the part that varies.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Classes/logic/PackageList.h"
#include "tests/support/CapturedLog.h"

using testing_support::CapturedLog;

namespace {

using Flags = std::array<bool, PackageList::kPartnerCount>;
// The empty braces set every flag to false.
const Flags kNoneVisited{};

// The part of the list after the fixed names.
std::vector<std::string> tail(const std::vector<std::string>& pkgs) {
    // A list shorter than the fixed part is returned whole, because begin() + fixed would lie past
    // its end. The comparison then fails with the list shown.
    size_t fixed = PackageList::fixedNames().size();
    return pkgs.size() < fixed ? pkgs : std::vector<std::string>(pkgs.begin() + fixed, pkgs.end());
}

TEST(PackageList, FixedNamesInTheirOrder) {
    const auto& names = PackageList::fixedNames();
    // The positions below add up to this: 0 to 30 end with stationery_1, 31 to 69 are ugc_1 to
    // ugc_39, and 70 is fendal_1.
    ASSERT_EQ(names.size(), 71u);
    EXPECT_EQ(names.front(), "animals");
    EXPECT_EQ(names[9], "user_puzzles");
    EXPECT_EQ(names[30], "stationery_1");
    for (int i = 1; i <= 39; ++i) EXPECT_EQ(names[30 + i], "ugc_" + std::to_string(i));
    EXPECT_EQ(names.back(), "fendal_1");
}

TEST(PackageList, WithoutCatalogue79EntriesOutsideKorean) {
    for (const char* locale : {"en", "ja"}) {
        SCOPED_TRACE(locale);
        std::map<std::string, std::string> urls;
        auto pkgs = PackageList::build(std::nullopt, locale, kNoneVisited, urls);
        // 71 fixed names and the 8 entries of the tail. Outside Korean all six partners are listed
        // although none was visited.
        ASSERT_EQ(pkgs.size(), 79u);
        EXPECT_EQ(tail(pkgs),
                  (std::vector<std::string>{"quillfen_1", "quillfen_2", "quillfen_3", "quillfen_4",
                                            "quillfen_5", "quillfen_6", "kelpstrider", "more"}));
        EXPECT_TRUE(urls.empty());
    }
}

TEST(PackageList, KoreanListsOnlyVisitedPartners) {
    std::map<std::string, std::string> urls;
    Flags third{};
    // Flag i stands for partner i + 1, so index 2 lists quillfen_3.
    third[2] = true;
    EXPECT_EQ(tail(PackageList::build(std::nullopt, "ko", third, urls)),
              (std::vector<std::string>{"quillfen_3", "kelpstrider", "more"}));
    EXPECT_EQ(tail(PackageList::build(std::nullopt, "ko", kNoneVisited, urls)),
              (std::vector<std::string>{"kelpstrider", "more"}));
    Flags firstAndLast{};
    // The two ends of the flag array, to catch an index that is off by one. The locale used with
    // them, ko_KR, follows the Korean rule as plain ko does.
    firstAndLast[0] = firstAndLast[5] = true;
    EXPECT_EQ(tail(PackageList::build(std::nullopt, "ko_KR", firstAndLast, urls)),
              (std::vector<std::string>{"quillfen_1", "quillfen_6", "kelpstrider", "more"}));
}

TEST(PackageList, RepeatedCatalogueIdsAreListedOnceWithTheLastUrl) {
    std::map<std::string, std::string> urls;
    auto pkgs = PackageList::build(std::string(R"({"items": [
        {"id": "pkg_a", "url": "http://h/1/pkg_a.pkg"}, {"id": "pkg_b", "url": "http://h/pkg_b.pkg"},
        {"id": "pkg_a", "url": "http://h/2/pkg_a.pkg"}]})"),
                                   "en", kNoneVisited, urls);
    // The usual 79 and two distinct ids; a repeated pkg_a listed twice would make 82.
    ASSERT_EQ(pkgs.size(), 81u);
    EXPECT_EQ(std::vector<std::string>(pkgs.end() - 3, pkgs.end()),
              (std::vector<std::string>{"pkg_a", "pkg_b", "more"}));
    EXPECT_EQ(urls, (std::map<std::string, std::string>{{"pkg_a", "http://h/2/pkg_a.pkg"},
                                                        {"pkg_b", "http://h/pkg_b.pkg"}}));
}

// Both ids are already in the list by other means and lack the pkg_ prefix. They must neither
// appear twice nor bring a URL with them.
TEST(PackageList, NonCatalogueIdsAddNothing) {
    std::map<std::string, std::string> urls;
    auto pkgs = PackageList::build(std::string(R"({"items": [{"id": "animals", "url": "http://h/animals.pkg"},
            {"id": "quillfen_1", "url": "http://h/quillfen_1.pkg"}]})"),
                                   "en", kNoneVisited, urls);
    EXPECT_EQ(pkgs.size(), 79u);
    EXPECT_EQ(std::count(pkgs.begin(), pkgs.end(), "animals"), 1);
    EXPECT_TRUE(urls.empty());
}

TEST(PackageList, RebuildGivesTheSameListAndKeepsOldUrls) {
    std::map<std::string, std::string> urls;
    std::string first = R"({"items": [{"id": "pkg_old", "url": "http://h/pkg_old.pkg"}]})";
    std::string second = R"({"items": [{"id": "pkg_new", "url": "http://h/pkg_new.pkg"}]})";
    auto a = PackageList::build(second, "en", kNoneVisited, urls);
    EXPECT_EQ(PackageList::build(second, "en", kNoneVisited, urls), a);
    // Uses the same map with another catalogue, so pkg_old gets a URL that the next build leaves
    // in place. An id in the map is thus no proof that the package is in the current list.
    PackageList::build(first, "en", kNoneVisited, urls);
    auto c = PackageList::build(second, "en", kNoneVisited, urls);
    EXPECT_EQ(c, a);
    EXPECT_EQ(std::count(c.begin(), c.end(), "pkg_old"), 0);
    EXPECT_EQ(urls.count("pkg_old"), 1u);
    EXPECT_EQ(urls.count("pkg_new"), 1u);
}

TEST(PackageList, HostileEntriesAreRefused) {
    // Has to exist before the build, since the refusals are logged while the list is made.
    CapturedLog log;
    std::map<std::string, std::string> urls;
    auto pkgs = PackageList::build(std::string(R"({"items": [
        3, {"id": 7}, {"id": ["pkg_x"]},
        {"id": "pkg_", "url": "http://h/pkg_.pkg"},
        {"id": "pkg_../../x", "url": "http://h/pkg_../../x.pkg"},
        {"id": "pkg_a b", "url": "http://h/pkg_a b.pkg"},
        {"id": "pkg_ok", "url": "http://h/pkg_ok.pkg"},
        {"id": "pkg_ok", "url": "http://h/userdefault.plist"},
        {"id": "pkg_q", "url": "http://h/pkg_q.pkg?x=1"},
        {"id": "pkg_z", "url": "http://h/other.pkg"},
        {"id": "pkg_n", "url": 12}]})"),
                                   "en", kNoneVisited, urls);
    // The id alone decides whether a package is listed. pkg_q has a query behind the file name,
    // pkg_z names another archive and pkg_n has a number for its URL; all three stay in the list
    // and only their URLs are dropped.
    EXPECT_EQ(tail(pkgs), (std::vector<std::string>{"quillfen_1", "quillfen_2", "quillfen_3", "quillfen_4",
                                                    "quillfen_5", "quillfen_6", "kelpstrider", "pkg_ok",
                                                    "pkg_q", "pkg_z", "pkg_n", "more"}));
    // Only a URL that names the id's own archive is kept; a refused one leaves an earlier one.
    EXPECT_EQ(urls, (std::map<std::string, std::string>{{"pkg_ok", "http://h/pkg_ok.pkg"}}));
    EXPECT_TRUE(log.contains("catalogue package refused: pkg_../../x"));
    EXPECT_TRUE(log.contains("catalogue package url refused: pkg_z http://h/other.pkg"));
}

TEST(PackageList, UnusableCatalogueAddsNoIds) {
    // Catalogue text is present here but yields no items: empty, unparsable, a root that is an
    // array, items that are an object, and no items at all. The result has the same size as with
    // no catalogue.
    for (const char* text : {"", "not json", "[]", "{\"items\": {\"id\": \"pkg_a\"}}", "{}"}) {
        SCOPED_TRACE(text);
        std::map<std::string, std::string> urls;
        EXPECT_EQ(PackageList::build(std::string(text), "en", kNoneVisited, urls).size(), 79u);
    }
}

TEST(PackageList, CatalogueIdsAndUrls) {
    EXPECT_TRUE(PackageList::isCataloguePackageId("pkg_Spring-2_x"));
    // The prefix is case-sensitive and needs something after it; dots and slashes are refused
    // there.
    for (const char* bad : {"pkg_", "pkg", "pkg_a.b", "pkg_a/b", "PKG_a", "animals", ""})
        EXPECT_FALSE(PackageList::isCataloguePackageId(bad)) << bad;
    EXPECT_TRUE(PackageList::isPackageUrlFor("pkg_a", "https://h/x/pkg_a.pkg"));
    // The address must end in exactly the id and ".pkg": a slash after it fails, and so does a
    // longer name that merely begins with the id.
    EXPECT_FALSE(PackageList::isPackageUrlFor("pkg_a", "https://h/x/pkg_a.pkg/"));
    EXPECT_FALSE(PackageList::isPackageUrlFor("pkg_a", "https://h/x/pkg_ab.pkg"));
}

}  // namespace
