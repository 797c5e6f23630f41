/*
 * Turns the text of the catalogue JSON into display items, their info records and a list of
 * pictures to download, and offers a second, lighter reading of the same text as id and url pairs.
 * parseItems fills each item from its element, lets nested platform and language objects override
 * the url, minimum resolution and flags, then passes the icon through a download list that the
 * banners share. Most values of an unexpected JSON type read as absent, so a malformed member
 * costs a default and not the whole parse.
 */
#include "Classes/logic/Catalogue.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <set>

#include "Classes/logic/AdSettings.h"
#include "Classes/logic/PackageName.h"
#include "engine/base/Log.h"

namespace {

using Value = rapidjson::Value;

const char* const kLanguages[] = {"en", "ko", "ja"};

const Value* member(const Value& object, const char* name) {
    if (!object.IsObject()) return nullptr;
    auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

// The explicit length keeps a string with an embedded NUL whole.
std::optional<std::string> optionalString(const Value* v) {
    if (!v || !v->IsString()) return std::nullopt;
    return std::string(v->GetString(), v->GetStringLength());
}

// A missing or non-string value reads as empty.
std::string stringOf(const Value& object, const char* name) {
    return optionalString(member(object, name)).value_or(std::string());
}

bool isLanguage(const std::string& code) {
    return std::find(std::begin(kLanguages), std::end(kLanguages), code) != std::end(kLanguages);
}

// Each of the three language keys is set, with an empty text where the object or the member is
// missing.
std::map<std::string, std::string> byLanguage(const Value* object) {
    std::map<std::string, std::string> texts;
    for (const char* lang : kLanguages) texts[lang] = object ? stringOf(*object, lang) : std::string();
    return texts;
}

// Only the JSON literal true sets a flag; an absent member leaves it.
void readFlag(const Value& object, const char* name, bool& flag) {
    // A present member that is not true clears the flag, so a later override can undo an earlier
    // one: "sale" true on the element and false under "android" ends as false.
    if (const Value* v = member(object, name)) flag = v->IsTrue();
}

// Runs up to three times on the same item, so a member that is absent must leave the earlier value
// alone. A "min_res" that is not an integer, such as "2" in quotes, counts as absent.
void applyOverrides(const Value* object, Catalogue::Item& item) {
    if (!object || !object->IsObject()) return;
    if (auto url = optionalString(member(*object, "url"))) item.url = *url;
    if (const Value* v = member(*object, "min_res"); v && v->IsInt()) item.minRes = v->GetInt();
    readFlag(*object, "hard_bg", item.hardBg);
    readFlag(*object, "new", item.isNew);
    readFlag(*object, "sale", item.sale);
    readFlag(*object, "hide", item.hide);
    readFlag(*object, "free", item.free);
}

std::string lookup(const std::map<std::string, std::string>& texts, const std::string& lang) {
    auto it = texts.find(lang);
    return it == texts.end() ? std::string() : it->second;
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Collects picture downloads: each local name once; empty and refused names are skipped.
class DownloadList {
public:
    DownloadList(std::vector<std::string>& urls, const Catalogue::Options& options)
        : _urls(urls), _options(options) {}

    // False when the name was refused.
    bool add(const std::string& url) {
        if (url.empty()) return true;
        std::string name = PackageName::lastPathSegment(url);
        if (!Catalogue::isPictureNameAllowed(name, _options.isAssetName)) {
            engine::log("catalogue picture refused: %s", url.c_str());
            return false;
        }
        // Pictures are told apart by local name, not by URL: when two URLs end in the same name
        // the first is fetched, and the second still counts as accepted.
        if (_names.insert(name).second) _urls.push_back(url);
        return true;
    }

private:
    // Both references must outlive the list; in parseItems they refer to the result being built
    // and the caller's options.
    std::vector<std::string>& _urls;
    const Catalogue::Options& _options;
    std::set<std::string> _names;
};

// Parses the file; null (with the format's assertion logged) when it is unusable.
std::unique_ptr<rapidjson::Document> parseRoot(const std::optional<std::string>& text) {
    if (!text) {
        ENGINE_ASSERT(false, "items.json data != nullptr");
        return nullptr;
    }
    auto doc = std::make_unique<rapidjson::Document>();
    // Iterative: the file comes from the server, and nesting must not be able to exhaust the stack.
    doc->Parse<rapidjson::kParseIterativeFlag>(text->c_str(), text->size());
    if (doc->HasParseError() || !doc->IsObject()) {
        ENGINE_ASSERT(false, "items.json doc.IsObject()");
        return nullptr;
    }
    return doc;
}

}  // namespace

const std::vector<std::string>& Catalogue::bannerFileNames() {
    static const std::vector<std::string> kNames = {"banner_en.png", "banner_ko.png", "banner_ja.png"};
    return kNames;
}

// A .png may have no dot before its extension. In "a.icon.png" the first dot is at 1, below 10 - 4
// = 6, so the name is refused; in "icon.png" it is at 4, equal to 8 - 4, and the name passes this
// test.
bool Catalogue::isPictureNameAllowed(const std::string& name,
                                     const std::function<bool(const std::string&)>& isAssetName) {
    if (!PackageName::isSafeFileName(name)) return false;
    if (endsWith(name, ".pkg") || endsWith(name, ".plist")) return false;
    if (name == kFileName || name == AdSettings::kFileName || name == "pulo_share.png") return false;
    // Saved boards ("<package>.<puzzle>.png") and extracted icons ("<package>.icon.png").
    if (endsWith(name, ".png") && name.find('.') < name.size() - 4) return false;
    if (isAssetName && isAssetName(name)) return false;
    return true;
}

bool Catalogue::isItemIdAllowed(const std::string& id) {
    return id != "help" && id != "game_pad";
}

Catalogue::Parsed Catalogue::parseItems(const std::optional<std::string>& text, const Options& options) {
    Parsed parsed;
    auto doc = parseRoot(text);
    if (!doc) return parsed;
    DownloadList downloads(parsed.downloads, options);

    if (const Value* items = member(*doc, "items")) {
        if (!items->IsArray()) {
            ENGINE_ASSERT(false, "items.IsArray()");
        } else {
            // Stands in for an element that is not an object, which then yields an item with an
            // empty id and empty texts. It is static because `element` only refers to it.
            static const Value empty(rapidjson::kObjectType);
            parsed.items.reserve(items->Size());
            for (rapidjson::SizeType i = 0; i < items->Size(); ++i) {
                const Value& element = (*items)[i].IsObject() ? (*items)[i] : empty;
                Item item;
                item.id = stringOf(element, "id");
                // Its visited flag would overwrite one of the app's own settings.
                if (!isItemIdAllowed(item.id)) {
                    engine::log("catalogue item refused: %s", item.id.c_str());
                    continue;
                }
                item.name = byLanguage(member(element, "name"));
                const Value* desc = member(element, "desc");
                item.desc = byLanguage(desc && desc->IsObject() ? desc : nullptr);
                // Read from the element alone: the overrides below do not touch the icon.
                std::string iconUrl = stringOf(element, "icon");

                // The order sets the priority, the last one found winning. With "url" a on the
                // element, b under "android" and c under "ko", a player with locale ko gets c and
                // one with locale en gets b, unless "en" has its own.
                applyOverrides(&element, item);
                applyOverrides(member(element, "android"), item);
                // Only the three known codes are looked up, so a locale string cannot pick some
                // other member of the element.
                if (isLanguage(options.locale)) applyOverrides(member(element, options.locale.c_str()), item);

                item.icon = downloads.add(iconUrl) ? PackageName::lastPathSegment(iconUrl)
                                                   : std::string("img_missing.png");

                auto info = std::make_shared<ItemInfo>();
                info->id = item.id;
                info->title = lookup(item.name, options.locale);
                info->description = lookup(item.desc, options.locale);
                bool visited = options.isVisited && options.isVisited(item.id);
                const char* statusKey = visited ? "downloaded" : "free";
                info->statusText = options.getString ? options.getString(statusKey) : statusKey;
                parsed.infos.push_back(info);
                item.info = info;
                parsed.items.push_back(std::move(item));
            }
            // Stable, so shown and hidden items each keep their file order. The infos are not
            // reordered, so once an item is hidden the two lists may no longer match by index; go
            // through item.info instead.
            std::stable_partition(parsed.items.begin(), parsed.items.end(),
                                  [](const Item& item) { return !item.hide; });
        }
    }

    const Value* banner = member(*doc, "banner");
    if (banner && banner->IsObject()) {
        ENGINE_ASSERT(member(*banner, "en") != nullptr, "banner.HasMember(\"en\")");
        // Banners share the name set with the icons, so a banner whose local name an icon already
        // took is not added again. A refused banner is logged and left out.
        for (const char* lang : kLanguages) downloads.add(stringOf(*banner, lang));
    } else {
        // Also reached when "banner" is there but is not an object. An unparsable file has
        // returned earlier with this flag false, so it does not ask for the stored banners to go.
        parsed.removeStoredBanners = true;
    }
    return parsed;
}

// Applies no overrides, id refusals or hiding, so it can list packages that parseItems leaves out
// or marks hidden. Unusable text gives an empty list without an assertion.
std::vector<Catalogue::PackageEntry> Catalogue::packageEntries(const std::optional<std::string>& text) {
    std::vector<PackageEntry> entries;
    if (!text) return entries;
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(text->c_str(), text->size());
    if (doc.HasParseError() || !doc.IsObject()) return entries;
    const Value* items = member(doc, "items");
    if (!items || !items->IsArray()) return entries;
    for (const Value& element : items->GetArray()) {
        auto id = optionalString(member(element, "id"));
        if (id) entries.push_back(PackageEntry{*id, optionalString(member(element, "url"))});
    }
    return entries;
}
