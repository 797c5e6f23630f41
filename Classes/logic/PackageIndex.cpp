/*
 * Parses the index JSON into locales, each with an optional title and its puzzles in document
 * order, and looks locales up by code.
 */
#include "Classes/logic/PackageIndex.h"

#include <rapidjson/document.h>

namespace {

std::string text(const rapidjson::Value& v) {
    // The explicit length keeps any NUL inside the string.
    return std::string(v.GetString(), v.GetStringLength());
}

}  // namespace

bool PackageIndex::parse(const char* data, size_t size, PackageIndex& out) {
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(data, size);
    if (doc.HasParseError() || !doc.IsObject()) return false;

    // Filled aside and moved to `out` only at the end, so the failure return above leaves `out`
    // untouched.
    PackageIndex index;
    for (const auto& root : doc.GetObject()) {
        Locale locale;
        locale.code = text(root.name);
        if (root.value.IsObject()) {
            for (const auto& member : root.value.GetObject()) {
                if (!member.value.IsString()) continue;
                std::string key = text(member.name);
                if (key == kTitleKey) {
                    // A repeated title overwrites the earlier one.
                    locale.title = text(member.value);
                } else {
                    locale.puzzles.push_back({std::move(key), text(member.value)});
                }
            }
        }
        // Added even when the value is no object, so find still reports that code.
        index.locales.push_back(std::move(locale));
    }
    out = std::move(index);
    return true;
}

const PackageIndex::Locale* PackageIndex::find(const std::string& code) const {
    // The pointer refers into `locales` and is valid only while that vector is unchanged.
    for (const Locale& locale : locales)
        if (locale.code == code) return &locale;
    return nullptr;
}
