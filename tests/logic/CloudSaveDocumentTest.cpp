// The cloud-save document: the package arrays it writes and reads back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/logic/CloudSaveDocument.h"
#include "engine/base/Base64.h"
#include "tests/support/ProgressArray.h"

using Bytes = std::vector<uint8_t>;

namespace {

using testing_support::progressArray;

// Copies by the string's length, not up to a terminator, so the NUL bytes that later cases embed
// reach the parser.
Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Both lists are given out of name order and come back sorted, the installed ones first and then
// the held ones. "foods" is in both: the installed array is written and the held {9} is dropped,
// so no key appears twice. In keys the quote is escaped while slashes and dots stay as they are.
TEST(CloudSaveDocument, WritesInstalledThenHeldEntriesWithKeysEscaped) {
    const Bytes doc = CloudSaveDocument::write(
        {{"foods", progressArray({1})}, {"animals", progressArray({5000, 0})}},
        {{"zz_gone", progressArray({2})}, {"a\"b/../c", Bytes{1}}, {"foods", Bytes{9}}});
    const std::string a = engine::base64Encode(progressArray({5000, 0}));
    const std::string f = engine::base64Encode(progressArray({1}));
    const std::string z = engine::base64Encode(progressArray({2}));
    EXPECT_EQ(std::string(doc.begin(), doc.end()), "{\"version\":1,\"packages\":{\"animals\":\"" + a +
                                                       "\",\"foods\":\"" + f +
                                                       "\",\"a\\\"b/../c\":\"AQ==\","
                                                       "\"zz_gone\":\"" +
                                                       z + "\"}}");
    // With nothing to save the document still has its version and an empty "packages" object, so
    // it reads back as valid.
    const Bytes empty = CloudSaveDocument::write({}, {});
    EXPECT_EQ(std::string(empty.begin(), empty.end()), "{\"version\":1,\"packages\":{}}");
}

// A round trip first, then a table of malformed or foreign documents, each with the status,
// version and package count it must give.
TEST(CloudSaveDocument, ReadsWhatItWroteAndRejectsOtherVersionsAndNonObjects) {
    const Bytes doc =
        CloudSaveDocument::write({{"animals", progressArray({5000, 0, 7})}}, {{"q\"x", progressArray({3})}});
    CloudSaveDocument::Parsed p = CloudSaveDocument::parse(doc);
    ASSERT_EQ(p.status, CloudSaveDocument::Status::OK);
    EXPECT_FALSE(p.recovered);
    // Counts non-zero entries over all the packages: 5000 and 7 in "animals" plus 3 in the other
    // make three; the 0 is not counted.
    EXPECT_EQ(p.clearedCount, 3);
    EXPECT_EQ(p.packages.at("animals"), progressArray({5000, 0, 7}));
    EXPECT_EQ(p.packages.at("q\"x"), progressArray({3}));

    struct Case {
        std::string text;
        CloudSaveDocument::Status status;
        int version;
        size_t packages;
    };
    // A version that is missing or is not a number reads as 0. A number other than 1 is reported
    // as found, but its packages are not taken: version 2 with a usable "a" still gives none. A
    // missing "packages" is fine and means no packages.
    for (const Case& c : std::vector<Case>{
             {"", CloudSaveDocument::Status::NOT_OBJECT, 0, 0},
             {"[1]", CloudSaveDocument::Status::NOT_OBJECT, 0, 0},
             {"{\"version\":2,\"packages\":{\"a\":\"AQ==\"}}", CloudSaveDocument::Status::BAD_VERSION, 2, 0},
             {"{\"packages\":{}}", CloudSaveDocument::Status::BAD_VERSION, 0, 0},
             {"{\"version\":\"1\"}", CloudSaveDocument::Status::BAD_VERSION, 0, 0},
             {"{\"version\":1}", CloudSaveDocument::Status::OK, 1, 0},
             // Non-strings and values that decode to nothing are skipped.
             {"{\"version\":1,\"packages\":{\"a\":5,\"b\":\"\",\"c\":\"AgI=\"}}",
              CloudSaveDocument::Status::OK, 1, 1},
         }) {
        SCOPED_TRACE(c.text);
        p = CloudSaveDocument::parse(text(c.text));
        EXPECT_EQ(p.status, c.status);
        EXPECT_EQ(p.version, c.version);
        EXPECT_EQ(p.packages.size(), c.packages);
    }
    // Reads the result left in p by the loop's last case, so that case must stay last. "AgI="
    // decodes to the two bytes 2, 2.
    EXPECT_EQ(p.packages.at("c"), (Bytes{2, 2}));
}

// The copies merge entry by entry: the smaller non-zero value wins, and a 0 or a missing entry
// loses to any value. So 3000 beats 5000, 4000 fills a 0, and 6000 and the final 0 stay although
// the second copy is shorter or empty there. The count is taken from the merged array: three for
// "animals" and one for "foods".
TEST(CloudSaveDocument, APackageNamedTwiceKeepsTheBestOfBothCountedOnce) {
    const std::string a = engine::base64Encode(progressArray({3000, 0, 6000, 0}));
    const std::string b = engine::base64Encode(progressArray({5000, 4000, 0}));
    const CloudSaveDocument::Parsed p =
        CloudSaveDocument::parse(text("{\"version\":1,\"packages\":{\"animals\":\"" + a +
                                      "\",\"foods\":\"AQAAAA==\",\"animals\":\"" + b + "\"}}"));
    ASSERT_EQ(p.status, CloudSaveDocument::Status::OK);
    EXPECT_EQ(p.packages.at("animals"), progressArray({3000, 4000, 6000, 0}));
    EXPECT_EQ(p.clearedCount, 4);
}

// Nesting far beyond any document: refused or skipped by the format's rules, never a crash.
TEST(CloudSaveDocument, DeepNestingIsParsedWithoutTheStack) {
    // A million levels: a parser that recursed once per bracket would run out of stack here.
    const std::string deep(1000000, '[');
    const std::string good = "\"foods\":\"AQAAAA==\"";
    // Built from a count and a character, because a "\0" literal turned into a string would stop
    // at the NUL and come out empty.
    const std::string nul(1, '\0');
    struct Case {
        const char* name;
        std::string text;
        CloudSaveDocument::Status status;
        size_t packages;
    };
    // The unclosed nesting in the third case spoils the whole document, so even the good "foods"
    // before it is lost. In the fourth the brackets close: "y" is skipped as a non-string, and
    // "x", cut down to "AQ", counts beside "foods".
    const std::vector<Case> cases = {
        {"a root of arrays", deep, CloudSaveDocument::Status::NOT_OBJECT, 0},
        {"a nested member value",
         "{\"version\":1,\"packages\":{\"animals\":" + deep + std::string(1000000, ']') + "," + good + "}}",
         CloudSaveDocument::Status::OK, 1},
        // A NUL inside a value makes the first parse fail; the nesting comes after the repair.
        {"nesting after the repair",
         "{\"version\":1,\"packages\":{" + good + ",\"x\":\"AQ" + nul + "junk\",\"y\":" + deep,
         CloudSaveDocument::Status::NOT_OBJECT, 0},
        {"a nested member after the repair",
         "{\"version\":1,\"packages\":{\"x\":\"AQ" + nul + "junk\",\"y\":" + deep +
             std::string(1000000, ']') + "," + good + "}}",
         CloudSaveDocument::Status::OK, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CloudSaveDocument::Parsed p = CloudSaveDocument::parse(text(c.text));
        EXPECT_EQ(p.status, c.status);
        EXPECT_EQ(p.packages.size(), c.packages);
        // Refused documents have no packages, and at() would throw on them.
        if (c.packages) {
            EXPECT_EQ(p.packages.at("foods"), progressArray({1}));
        }
    }
}

TEST(CloudSaveDocument, ANulInsideAValueIsRepairedUpToItsClosingQuote) {
    std::string raw = "{\"version\":1,\"packages\":{\"animals\":\"" +
                      engine::base64Encode(progressArray({5000, 6000})) + "\",\"foods\":\"AQAAAA==\"}}";
    // The 10 steps over the seven letters of the name, its closing quote, the colon and the
    // opening quote of the value.
    raw.insert(raw.find("animals") + 10 + 8, 1, '\0');  // after the first eight Base64 characters
    const CloudSaveDocument::Parsed p = CloudSaveDocument::parse(text(raw));
    ASSERT_EQ(p.status, CloudSaveDocument::Status::OK);
    EXPECT_TRUE(p.recovered);
    const Bytes full = progressArray({5000, 6000});
    // Eight Base64 characters carry six bytes, so the first four-byte entry survives whole and the
    // second is cut in half. The package after the damage is untouched.
    EXPECT_EQ(p.packages.at("animals"), Bytes(full.begin(), full.begin() + 6));
    EXPECT_EQ(p.packages.at("foods"), progressArray({1}));
    // The length 7 is passed so that the string keeps its NULs. The first NUL goes together with
    // "bc" up to the quote, which stays; the last one has no quote after it and is simply removed.
    EXPECT_EQ(CloudSaveDocument::repairNul(std::string("a\0bc\"d\0", 7)), "a\"d");
}

}  // namespace
