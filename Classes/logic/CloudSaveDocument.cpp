/*
 * Reads and writes the cloud-save JSON, which maps package keys to Base64 progress arrays. parse
 * tries the text as it stands, then a repaired copy, checks the version and only then decodes the
 * packages, merging repeated keys. write goes the other way, from two maps of arrays to the bytes
 * of the document.
 */
#include "Classes/logic/CloudSaveDocument.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Classes/logic/ProgressBytes.h"
#include "engine/base/Base64.h"

std::string CloudSaveDocument::repairNul(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\0') {
            // Resuming at the quote lets the string that the NUL interrupted still close: a quoted
            // ab, NUL, cd comes out as a quoted ab. With no quote left, the rest of the text is
            // dropped.
            const size_t quote = text.find('"', i);
            if (quote == std::string::npos) break;
            i = quote;
            continue;
        }
        out += text[i++];
    }
    return out;
}

CloudSaveDocument::Parsed CloudSaveDocument::parse(const std::vector<uint8_t>& data) {
    Parsed parsed;
    const std::string text(data.begin(), data.end());
    rapidjson::Document doc;
    // Iterative: the cloud's nesting must not be able to exhaust the service thread's stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str());  // stops at the first NUL
    if (doc.HasParseError() || !doc.IsObject()) {
        const std::string repaired = repairNul(text);
        doc.Parse<rapidjson::kParseIterativeFlag>(repaired.c_str());
        if (doc.HasParseError() || !doc.IsObject()) return parsed;
        parsed.recovered = true;
    }
    auto version = doc.FindMember("version");
    if (version != doc.MemberEnd() && version->value.IsInt()) parsed.version = version->value.GetInt();
    // A missing or non-integer version is still 0 here and fails too. The packages stay empty, so
    // callers see the version but no progress from it.
    if (parsed.version != kVersion) {
        parsed.status = Status::BAD_VERSION;
        return parsed;
    }
    // Set before the packages are looked at: a document without a "packages" object is a valid,
    // empty save.
    parsed.status = Status::OK;
    auto packages = doc.FindMember("packages");
    if (packages == doc.MemberEnd() || !packages->value.IsObject()) return parsed;
    for (auto& m : packages->value.GetObject()) {
        if (!m.value.IsString()) continue;
        auto bytes =
            engine::base64DecodeLenient(std::string_view(m.value.GetString(), m.value.GetStringLength()));
        // A bad entry is skipped on its own and the remaining packages still load.
        if (!bytes || bytes->empty()) continue;
        const std::string key(m.name.GetString(), m.name.GetStringLength());
        auto twin = parsed.packages.find(key);
        // A package named twice keeps the progress of both.
        if (twin == parsed.packages.end())
            parsed.packages[key] = std::move(*bytes);
        else
            twin->second = ProgressBytes::combine(twin->second, *bytes);
    }
    // Counted after the loop, once twins are merged, so an entry positive in both copies adds one
    // and not two.
    for (const auto& entry : parsed.packages)
        parsed.clearedCount += ProgressBytes::countCleared(entry.second);
    return parsed;
}

std::vector<uint8_t> CloudSaveDocument::write(const std::map<std::string, std::vector<uint8_t>>& installed,
                                              const std::map<std::string, std::vector<uint8_t>>& held) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("version");
    writer.Int(kVersion);
    writer.Key("packages");
    writer.StartObject();
    auto entry = [&writer](const std::string& key, const std::vector<uint8_t>& bytes) {
        const std::string text = engine::base64Encode(bytes);
        writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()), true);
        writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()), true);
    };
    for (const auto& [key, bytes] : installed) entry(key, bytes);
    // For a key in both maps the installed array is written and the held one ignored; nothing is
    // combined here.
    for (const auto& [key, bytes] : held)
        if (!installed.count(key)) entry(key, bytes);
    writer.EndObject();
    writer.EndObject();
    return std::vector<uint8_t>(buffer.GetString(), buffer.GetString() + buffer.GetSize());
}
