/*
 * Feeds catalogue JSON to the parser and checks the items, their display records, the list of
 * pictures to download and the flag for removing stored banners. Much of it deals with wrong
 * types, broken JSON, deep nesting and picture names that clash with files the game keeps. Most
 * tests go through parse(), which turns plain sets into the callbacks the parser asks about
 * visited ids and asset names. Failed assertions are logged and parsing goes on to return a
 * result, so the tests look for them in a captured log.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Classes/logic/Catalogue.h"
#include "tests/support/CapturedLog.h"

using testing_support::CapturedLog;

namespace {

Catalogue::Parsed parse(const std::string& json, const std::string& locale = "en",
                        std::set<std::string> visited = {}, std::set<std::string> assets = {}) {
    Catalogue::Options options;
    options.locale = locale;
    // The lambda owns the set, so the callback does not depend on the lifetime of parse()'s
    // parameter.
    options.isVisited = [visited = std::move(visited)](const std::string& id) {
        return visited.count(id) > 0;
    };
    // The angle brackets set a looked-up text apart from one copied out of the JSON: the key
    // "free" shows as "<free>".
    options.getString = [](const std::string& key) { return "<" + key + ">"; };
    options.isAssetName = [assets = std::move(assets)](const std::string& name) {
        return assets.count(name) > 0;
    };
    return Catalogue::parseItems(json, options);
}

std::vector<std::string> ids(const Catalogue::Parsed& p) {
    std::vector<std::string> v;
    for (auto& item : p.items) v.push_back(item.id);
    return v;
}

TEST(Catalogue, FullItemIsReadWithItsIconCutToTheFileName) {
    auto p = parse(R"({"items": [{
        "id": "pkg_spring", "name": {"en": "Spring", "ko": "Bom", "ja": "Haru"},
        "desc": {"en": "Flowers", "ko": "Kkot", "ja": "Hana"},
        "icon": "http://h/pulo/icons/spring.png", "url": "http://h/pulo/pkg_spring.pkg",
        "min_res": 720, "hard_bg": true, "new": true, "sale": true, "free": true}],
        "banner": {"en": "http://h/banner_en.png"}})",
                   "ko");
    // Fatal, because the lines below index the first item.
    ASSERT_EQ(p.items.size(), 1u);
    const auto& item = p.items[0];
    EXPECT_EQ(item.id, "pkg_spring");
    EXPECT_EQ(item.name.at("ja"), "Haru");
    EXPECT_EQ(item.desc.at("en"), "Flowers");
    // The item keeps the local file name, while the full address goes into the downloads.
    EXPECT_EQ(item.icon, "spring.png");
    EXPECT_EQ(item.url, "http://h/pulo/pkg_spring.pkg");
    EXPECT_EQ(item.minRes, 720);
    EXPECT_TRUE(item.hardBg && item.isNew && item.sale && item.free);
    EXPECT_FALSE(item.hide);
    ASSERT_TRUE(item.info);
    // The display record holds the text of the requested locale, here "ko"; the item itself keeps
    // all three languages.
    EXPECT_EQ(item.info->title, "Bom");
    EXPECT_EQ(item.info->description, "Kkot");
    EXPECT_EQ(item.info->statusText, "<free>");
    EXPECT_EQ(p.downloads,
              (std::vector<std::string>{"http://h/pulo/icons/spring.png", "http://h/banner_en.png"}));
    // A banner object with one language is enough to keep the stored banners.
    EXPECT_FALSE(p.removeStoredBanners);
}

TEST(Catalogue, HiddenItemsMoveBehindTheShownOnesInFileOrder) {
    auto p = parse(R"({"items": [
        {"id": "a", "icon": "http://h/a.png"}, {"id": "h1", "hide": true, "icon": "http://h/h1.png"},
        {"id": "b", "icon": "http://h/b.png"}, {"id": "h2", "hide": true, "icon": "http://h/h2.png"},
        {"id": "c", "icon": "http://h/c.png"}]})");
    EXPECT_EQ(ids(p), (std::vector<std::string>{"a", "b", "c", "h1", "h2"}));
    ASSERT_EQ(p.infos.size(), 5u);
    EXPECT_EQ(p.infos[1]->id, "h1");  // display records keep the file order
    // Item and display list share one record: h1 is fourth among the items but second in the file.
    EXPECT_EQ(p.items[3].info, p.infos[1]);
    // Every icon is fetched, hidden ones included, in file order.
    EXPECT_EQ(p.downloads, (std::vector<std::string>{"http://h/a.png", "http://h/h1.png", "http://h/b.png",
                                                     "http://h/h2.png", "http://h/c.png"}));
}

TEST(Catalogue, PlatformThenLanguageOverridesWin) {
    const std::string json = R"({"items": [{"id": "x", "url": "T", "min_res": 100,
        "android": {"url": "A", "sale": true}, "ko": {"url": "K", "min_res": 200, "sale": false}}]})";
    struct Case {
        const char* locale;
        const char* url;
        int minRes;
        bool sale;
    };
    // For "ko" the android block first sets url A and sale true, then the ko block replaces them
    // with K and false and sets min_res to 200. The other locales keep the item's own 100, as
    // android gives no min_res.
    for (const Case& c :
         {Case{"ko", "K", 200, false}, Case{"en", "A", 100, true}, Case{"ja", "A", 100, true}}) {
        SCOPED_TRACE(c.locale);
        auto p = parse(json, c.locale);
        ASSERT_EQ(p.items.size(), 1u);
        EXPECT_EQ(p.items[0].url, c.url);
        EXPECT_EQ(p.items[0].minRes, c.minRes);
        EXPECT_EQ(p.items[0].sale, c.sale);
    }
}

TEST(Catalogue, OnlyTheRightJsonTypesSetAValue) {
    // A value of the wrong type leaves the earlier one in place: the null url inside "android"
    // does not clear "U". Numbers must be whole and fit an int, so 2.5 and 99999999999 both leave
    // min_res at 0.
    auto p = parse(R"({"items": [
        {"id": "a", "new": 1, "sale": "true", "hide": false, "url": 5, "min_res": "300"},
        {"id": "b", "new": true, "min_res": 2.5, "android": "not an object", "en": [1]},
        {"id": "c", "url": "U", "android": {"url": null, "min_res": 99999999999}}]})");
    ASSERT_EQ(p.items.size(), 3u);
    EXPECT_FALSE(p.items[0].isNew);
    EXPECT_FALSE(p.items[0].sale);
    EXPECT_EQ(p.items[0].url, "");
    EXPECT_EQ(p.items[0].minRes, 0);
    EXPECT_TRUE(p.items[1].isNew);
    EXPECT_EQ(p.items[1].minRes, 0);
    EXPECT_EQ(p.items[2].url, "U");
    EXPECT_EQ(p.items[2].minRes, 0);
}

TEST(Catalogue, HostileElementsReadAsEmptyItems) {
    CapturedLog log;
    auto p = parse(R"({"items": [7, "text", null, {"id": 12, "name": "Spring", "desc": [1],
        "icon": {"u": 1}}]})");
    // An element that is not an object still takes its place in the list as an empty item.
    ASSERT_EQ(p.items.size(), 4u);
    for (const auto& item : p.items) {
        EXPECT_EQ(item.id, "");
        // The three languages are present even when the JSON gives no usable name, so at() does
        // not throw.
        EXPECT_EQ(item.name.size(), 3u);
        EXPECT_EQ(item.name.at("en"), "");
        EXPECT_EQ(item.desc.at("ko"), "");
        EXPECT_EQ(item.icon, "");  // a missing icon reads as empty and is not fetched
    }
    EXPECT_TRUE(p.downloads.empty());
    // Wrong types are expected input here, so they have to be tested before a value is read and
    // must not end in a logged assertion.
    for (const auto& line : log.lines()) EXPECT_EQ(line.find("Assert failed"), std::string::npos) << line;
}

TEST(Catalogue, IconWithoutSlashStaysWhole) {
    auto p = parse(R"({"items": [{"id": "a", "icon": "plain.png"}]})");
    ASSERT_EQ(p.items.size(), 1u);
    EXPECT_EQ(p.items[0].icon, "plain.png");
    EXPECT_EQ(p.downloads, std::vector<std::string>{"plain.png"});
}

TEST(Catalogue, EmptyItemsWithoutBannerRemovesStoredBannersAndFetchesNothing) {
    auto p = parse(R"({"items": []})");
    EXPECT_TRUE(p.items.empty());
    EXPECT_TRUE(p.downloads.empty());
    EXPECT_TRUE(p.removeStoredBanners);
    // A banner that is a string and not an object counts as no banner at all.
    EXPECT_TRUE(parse(R"({"banner": "http://h/banner_en.png"})").removeStoredBanners);
    EXPECT_EQ(Catalogue::bannerFileNames(),
              (std::vector<std::string>{"banner_en.png", "banner_ko.png", "banner_ja.png"}));
}

TEST(Catalogue, VisitedItemsShowTheDownloadedText) {
    auto p = parse(R"({"items": [{"id": "quillfen_1"}, {"id": "pkg_a"}]})", "en", {"quillfen_1"});
    ASSERT_EQ(p.infos.size(), 2u);
    EXPECT_EQ(p.infos[0]->statusText, "<downloaded>");
    EXPECT_EQ(p.infos[1]->statusText, "<free>");
}

TEST(Catalogue, ItemsWhoseVisitedFlagWouldBeOneOfTheAppsOwnKeysAreLeftOut) {
    CapturedLog log;
    auto p = parse(R"({"items": [{"id": "help", "icon": "http://h/a.png"}, {"id": "pkg_a"},
                                  {"id": "game_pad"}, {"id": "helpx"}, {"id": "quillfen_2"}]})",
                   "en", {"help", "game_pad"});
    // "helpx" stays, so the refusal compares more than the beginning of the id. A set visited flag
    // alone does not refuse an item either: "quillfen_1" is visited in the test above and is kept.
    EXPECT_EQ((std::vector<std::string>{"pkg_a", "helpx", "quillfen_2"}), ids(p));
    EXPECT_EQ(3u, p.infos.size());
    // Refusing an item also drops its icon from the downloads.
    EXPECT_TRUE(p.downloads.empty());
    EXPECT_TRUE(log.contains("catalogue item refused: help"));
}

TEST(Catalogue, UnusableFilesLogTheirAssertionAndGiveNothing) {
    struct Case {
        std::optional<std::string> text;
        const char* assertion;
    };
    // An absent file and an empty one stop at different checks: the first has no data, the second
    // has data that does not parse to an object.
    const Case cases[] = {{std::nullopt, "Assert failed: items.json data != nullptr"},
                          {std::string(""), "Assert failed: items.json doc.IsObject()"},
                          {std::string("[1, 2]"), "Assert failed: items.json doc.IsObject()"},
                          {std::string("{\"items\": [}"), "Assert failed: items.json doc.IsObject()"}};
    for (const Case& c : cases) {
        CapturedLog log;
        auto p = Catalogue::parseItems(c.text, Catalogue::Options());
        EXPECT_TRUE(log.contains(c.assertion)) << c.assertion;
        EXPECT_TRUE(p.items.empty());
        EXPECT_TRUE(p.downloads.empty());
        EXPECT_FALSE(p.removeStoredBanners);  // an unusable file deletes nothing
    }
}

TEST(Catalogue, NestingDeeperThanAnyStackIsRefusedNotFollowed) {
    // The file comes from the server and is read at every start: however deep its arrays go,
    // reading it must not use the stack.
    const size_t depth = 1u << 20;
    // The first text ends after 1,048,576 opening brackets and is malformed. The second closes
    // them all, so it is valid JSON with the depth inside the member "x", and it must still give
    // its item.
    for (const std::string& text : {R"({"items": )" + std::string(depth, '['),
                                    R"({"items": [{"id": "pkg_a", "x": )" + std::string(depth, '[') +
                                        std::string(depth, ']') + "}]}"}) {
        CapturedLog log;
        auto p = Catalogue::parseItems(text, Catalogue::Options());
        // Both readers take the same text, so each has to cope with the depth by itself.
        auto entries = Catalogue::packageEntries(text);
        // Only the unclosed text ends in an opening bracket, which tells the two cases apart.
        if (text.back() == '[') {
            EXPECT_TRUE(log.contains("Assert failed: items.json doc.IsObject()"));
            EXPECT_TRUE(p.items.empty());
            EXPECT_TRUE(entries.empty());
        } else {
            ASSERT_EQ(p.items.size(), 1u);
            EXPECT_EQ(p.items[0].id, "pkg_a");
            ASSERT_EQ(entries.size(), 1u);
        }
    }
}

TEST(Catalogue, ItemsNotAnArrayStillHandlesTheBanner) {
    CapturedLog log;
    // Items is an object and the banner lacks "en". Each is logged, yet neither keeps the "ko"
    // picture from being fetched; the number under "ja" adds no download.
    auto p = parse(R"({"items": {"id": "a"}, "banner": {"ko": "http://h/banner_ko.png",
        "ja": 3}})");
    EXPECT_TRUE(log.contains("Assert failed: items.IsArray()"));
    EXPECT_TRUE(log.contains("Assert failed: banner.HasMember(\"en\")"));
    EXPECT_TRUE(p.items.empty());
    EXPECT_EQ(p.downloads, std::vector<std::string>{"http://h/banner_ko.png"});
    // The banner object is there, so stored banners stay even though parts of it are unusable.
    EXPECT_FALSE(p.removeStoredBanners);
}

TEST(Catalogue, BannersFollowTheIconsInLanguageOrder) {
    auto p = parse(R"({"items": [{"id": "a", "icon": "http://h/a.png"}],
        "banner": {"ja": "http://h/banner_ja.png", "en": "http://h/banner_en.png",
                   "ko": "http://h/banner_ko.png"}})");
    // The JSON lists ja, en, ko; the downloads use the fixed order en, ko, ja, the same as
    // bannerFileNames().
    EXPECT_EQ(p.downloads, (std::vector<std::string>{"http://h/a.png", "http://h/banner_en.png",
                                                     "http://h/banner_ko.png", "http://h/banner_ja.png"}));
}

TEST(Catalogue, PicturesMayNotTakeTheNameOfAFileTheGameKeeps) {
    // The check looks at the file name at the end of the address. Most rows fail by the form of
    // that name, but "pulo.png" is refused because the asset callback knows it; without a callback
    // the same name passes.
    const char* refused[] = {
        "http://h/pkg_a.pkg",
        "http://h/animals.plist",
        "http://h/.userdefault.plist",
        "http://h/items.json",
        "http://h/ads.json",
        "http://h/pulo_share.png",
        "http://h/animals.cat1.png",
        "http://h/animals.icon.png",
        "http://h/animals.icon_pressed.png",
        "http://h/..",
        "http://h/a%2F..%2Fb.png",
        "http://h/pulo.png",
        "http://h/img_missing.png",
        "http://h/x.png?v=2",
    };
    for (const char* url : refused) {
        SCOPED_TRACE(url);
        CapturedLog log;
        // Each address serves as an icon and as a banner, so the empty download list shows that
        // both paths apply the check.
        auto p = parse(std::string(R"({"items": [{"id": "a", "icon": ")") + url + R"("}],
            "banner": {"en": ")" +
                           url + R"("}})",
                       "en", {}, {"pulo.png", "img_missing.png"});
        ASSERT_EQ(p.items.size(), 1u);
        // A refused icon does not cost the item its place: it stays in the list and shows this
        // picture instead.
        EXPECT_EQ(p.items[0].icon, "img_missing.png");
        EXPECT_TRUE(p.downloads.empty());
        EXPECT_TRUE(log.contains(std::string("catalogue picture refused: ") + url));
    }
}

TEST(Catalogue, AllowedPictureNames) {
    auto noAssets = [](const std::string&) { return false; };
    for (const char* name : {"spring.png", "banner_en.png", "icon-2.jpg", "a.b.jpg", "x"})
        EXPECT_TRUE(Catalogue::isPictureNameAllowed(name, noAssets)) << name;
    // With no callback there are no asset names to clash with, so the name passes; the next check
    // refuses it once a callback claims it.
    EXPECT_TRUE(Catalogue::isPictureNameAllowed("pulo.png", nullptr));
    EXPECT_FALSE(
        Catalogue::isPictureNameAllowed("pulo.png", [](const std::string& n) { return n == "pulo.png"; }));
}

TEST(Catalogue, EachLocalFileIsFetchedOnceAndEmptyUrlsAreSkipped) {
    auto p = parse(R"({"items": [
        {"id": "a", "icon": "http://h/shared.png"}, {"id": "b", "icon": "http://h/shared.png"},
        {"id": "c", "icon": "http://other/dir/shared.png"}, {"id": "d", "icon": ""},
        {"id": "e", "icon": "http://h/e.png"}],
        "banner": {"en": "", "ko": "http://h/banner_ko.png"}})");
    // Duplicates are judged by local file name and the first address wins. The third item names
    // another host and folder, but its "shared.png" would land in the same file, so it is not
    // fetched again.
    EXPECT_EQ(p.downloads,
              (std::vector<std::string>{"http://h/shared.png", "http://h/e.png", "http://h/banner_ko.png"}));
    // The item still refers to the shared file, though its own address was left out of the
    // downloads.
    EXPECT_EQ(p.items[2].icon, "shared.png");
    EXPECT_EQ(p.items[3].icon, "");
}

TEST(Catalogue, PackageEntriesKeepTopLevelStringsOnly) {
    auto entries = Catalogue::packageEntries(std::string(R"({"items": [
        {"id": "pkg_a", "url": "u1", "android": {"url": "ignored"}}, {"id": 5, "url": "u"},
        "pkg_b", {"id": "pkg_c", "url": 3}, {"id": "pkg_a"}]})"));
    // Three of the five elements remain: the numeric id and the bare string drop out, while the
    // repeated "pkg_a" stays, so ids in this list are not unique.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].id, "pkg_a");
    // The url is the item's own; the one in the "android" block is not applied here, unlike in
    // parseItems().
    EXPECT_EQ(entries[0].url, std::optional<std::string>("u1"));
    EXPECT_EQ(entries[1].id, "pkg_c");
    // A url of the wrong type reads as absent, not as an empty string, and the entry is kept.
    EXPECT_FALSE(entries[1].url);
    EXPECT_EQ(entries[2].id, "pkg_a");
    EXPECT_FALSE(entries[2].url);
    // Missing text, or items that are not an array, give an empty list.
    EXPECT_TRUE(Catalogue::packageEntries(std::nullopt).empty());
    EXPECT_TRUE(Catalogue::packageEntries(std::string("{\"items\": 1}")).empty());
}

}  // namespace
