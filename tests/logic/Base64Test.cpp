/*
 * Checks the Base64 encoder and the lenient decoder against fixed texts and against each other.
 * Encoded text is compared character for character, while decoded bytes come back in an optional,
 * because the decoder can refuse a text. Accepted and refused inputs share one table, so a change
 * in what the decoder tolerates shows up as a failing row.
 */
#include <gtest/gtest.h>

#include "engine/base/Base64.h"

namespace {

std::vector<uint8_t> bytes(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

TEST(Base64, EncodesTheStandardVectors) {
    // RFC 4648 section 10.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::base64Encode(std::string_view(c.first)), c.second) << c.first;
        EXPECT_EQ(engine::base64DecodeLenient(c.second), bytes(c.first)) << c.second;
    }
}

TEST(Base64, UsesTheWholeAlphabetWithoutLineBreaks) {
    std::vector<uint8_t> all;
    all.reserve(4 * 256);  // the copies below read from the vector itself: it must not move
    for (int i = 0; i < 256; ++i) all.push_back(uint8_t(i));
    // 256 leaves a remainder of 1 when divided by 3, so the copies start at different places
    // within the three-byte groups.
    for (int rep = 0; rep < 3; ++rep) all.insert(all.end(), all.begin(), all.begin() + 256);
    std::string text = engine::base64Encode(all);
    // 1024 bytes are 341 full groups and one byte over, so the text has 342 * 4 = 1368 characters,
    // padding included.
    EXPECT_EQ(text.size(), (all.size() + 2) / 3 * 4);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.substr(0, 8), "AAECAwQF");
    EXPECT_NE(text.find('+'), std::string::npos);
    EXPECT_NE(text.find('/'), std::string::npos);
    EXPECT_EQ(engine::base64DecodeLenient(text), all);
}

TEST(Base64, TwentyByteDigestGivesTwentyEightCharactersWithOnePad) {
    // Six full groups give 24 characters; the two bytes left over give three more and one pad, 28
    // in all.
    std::vector<uint8_t> digest(20, 0xA5);
    std::string text = engine::base64Encode(digest);
    EXPECT_EQ(text.size(), 28u);
    EXPECT_EQ(text.back(), '=');
    EXPECT_NE(text[26], '=');
}

TEST(Base64, LenientDecodeTable) {
    struct Case {
        const char* text;
        bool accepted;
        std::string result;
    };
    // In "Z=g" a single character stands before the pad, and its six bits cannot fill a byte.
    // "====" has nothing before the pad, which counts as an accepted empty result.
    const Case cases[] = {
        {"", true, ""},
        {"====", true, ""},
        {"Zm9v", true, "foo"},
        {"Zm9vYg", true, "foob"},    // 2 leftover -> 1 byte, no padding needed
        {"Zm9vYmE", true, "fooba"},  // 3 leftover -> 2 bytes
        {"Zm9vY", false, ""},        // 1 leftover: rejected
        {"Z", false, ""},
        {"Zm 9v\nYm\tFy", true, "foobar"},  // whitespace skipped
        {"Zm9v!!Ym*Fy", true, "foobar"},    // other outsiders skipped
        {"Zm9v=YmFy", true, "foo"},         // stops at the first "="
        {"Zm8=Zm9v", true, "fo"},
        {"Zg=", true, "f"},
        {"Z=g", false, ""},  // only "Z" before "="
        {"-_.", true, ""},   // the modified alphabet is not this one
        {"\xff\xfeZm9v", true, "foo"},
    };
    for (const Case& c : cases) {
        auto decoded = engine::base64DecodeLenient(c.text);
        // Fatal, so that an empty optional is not dereferenced below.
        ASSERT_EQ(decoded.has_value(), c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_EQ(*decoded, bytes(c.result)) << c.text;
        }
    }
}

}  // namespace
