/*
 * Reads the ad settings from JSON text or from the stored file into optional fields. readStored
 * loads the file and hands its text to parse, which walks to each value with path and lets the
 * read helpers check its type. A helper that rejects a value leaves its field alone, so settings
 * already in the output survive a partial document.
 */
#include "Classes/logic/AdSettings.h"

#include <rapidjson/document.h>

#include <cctype>
#include <cstring>
#include <limits>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace {

const rapidjson::Value* member(const rapidjson::Value& v, const char* name) {
    if (!v.IsObject()) return nullptr;
    auto it = v.FindMember(name);
    return it == v.MemberEnd() ? nullptr : &it->value;
}

// Stops at the first missing name or non-object on the way and returns null, which all the read
// helpers accept as absent.
const rapidjson::Value* path(const rapidjson::Value& root, std::initializer_list<const char*> names) {
    const rapidjson::Value* v = &root;
    for (const char* n : names) {
        v = member(*v, n);
        if (!v) return nullptr;
    }
    return v;
}

// A weight: an infinite or negative one would break the draw over the weights.
void readWeight(const rapidjson::Value* v, std::optional<float>& out) {
    if (!v || !v->IsNumber()) return;
    // NaN fails the first comparison and is dropped too. A value such as 1e39 is a valid double
    // but lies above the float maximum of about 3.4e38.
    const double d = v->GetDouble();
    // Beyond the float's range the conversion has no value.
    if (d >= 0 && d <= std::numeric_limits<float>::max()) out = static_cast<float>(d);
}

// IsInt refuses fractions and numbers outside the int range, so 3000000000 leaves the field
// unchanged.
void readInt(const rapidjson::Value* v, std::optional<int>& out) {
    if (v && v->IsInt()) out = v->GetInt();
}

void readString(const rapidjson::Value* v, std::optional<std::string>& out) {
    if (v && v->IsString()) out = std::string(v->GetString(), v->GetStringLength());
}

}  // namespace

bool AdSettings::parse(const std::string& text, AdSettings& out) {
    rapidjson::Document doc;
    // Iterative: a deeply nested download cannot run the stack out.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        ENGINE_ASSERT(false, "ads.json doc.IsObject()");
        return false;
    }
    // Starting from the caller's values makes this an overlay: a document with only "app_url"
    // changes appUrl and keeps the rest.
    AdSettings s = out;
    readWeight(path(doc, {"android", "fullscreen", "admob"}), s.fullscreenAdmob);
    readWeight(path(doc, {"android", "fullscreen", "unityads_video"}), s.fullscreenUnityadsVideo);
    readWeight(path(doc, {"android", "fullscreen", "unityads_rewarded_video"}),
               s.fullscreenUnityadsRewardedVideo);
    readString(path(doc, {"android", "fullscreen", "admob_unit_id"}), s.fullscreenAdmobUnitId);
    readString(path(doc, {"android", "fullscreen", "unityads_game_id"}), s.unityadsGameId);
    readString(path(doc, {"android", "banner", "admob_unit_id"}), s.bannerAdmobUnitId);
    readInt(path(doc, {"android", "rewarded", "min_size"}), s.rewardedMinSize);
    readInt(path(doc, {"android", "rewarded", "interval_sec"}), s.rewardedIntervalSec);
    readString(member(doc, "app_url"), s.appUrl);
    out = s;
    return true;
}

// The output changes only when the result is OK.
AdSettings::Stored AdSettings::readStored(AdSettings& out) {
    engine::FileUtils* fu = engine::FileUtils::getInstance();
    const std::string file = fu->getWritablePath() + kFileName;
    if (!fu->isFileExist(file)) return Stored::MISSING;
    const engine::Data data = fu->getDataFromFile(file);
    if (data.empty()) return Stored::UNREADABLE;
    if (!parse(std::string(data.begin(), data.end()), out)) return Stored::NOT_OBJECT;
    return Stored::OK;
}

// parse stores ids without this check, so it has to be made where an id is put to use.
bool AdSettings::isAcceptedId(const std::string& id) {
    if (id.empty() || id.size() > 128) return false;
    for (char c : id) {
        // The cast is needed because isalnum is undefined for negative values, which bytes above
        // 127 have where char is signed.
        if (std::isalnum(static_cast<unsigned char>(c))) continue;
        // strchr also finds the closing null of its list, so a null character inside the id needs
        // its own test.
        if (!std::strchr("-_.~/:", c) || c == '\0') return false;
    }
    return true;
}
