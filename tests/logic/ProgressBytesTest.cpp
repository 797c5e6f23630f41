// The progress byte array of a package and its merge, and the cloud-save document around it.
#include <gtest/gtest.h>

#include "Classes/CloudSaveDocument.h"
#include "Classes/ProgressBytes.h"
#include "engine/Base64.h"
#include "tests/support/ProgressArray.h"

using P = ProgressBytes::Puzzle;
using Bytes = std::vector<uint8_t>;

namespace {

// Times of whole entries; 0 = not cleared.
Bytes arrayOf(const std::vector<int32_t>& values, size_t extra = 0) {
    Bytes b = testing_support::progressArray(values);
    b.resize(b.size() + extra, 0xee);
    return b;
}
std::vector<int32_t> valuesOf(const Bytes& b) {
    std::vector<int32_t> out;
    for (size_t i = 0; i < b.size() / 4; ++i) out.push_back(ProgressBytes::valueAt(b, i));
    return out;
}
std::vector<int> timesOf(const std::vector<P>& ps) {
    std::vector<int> out;
    out.reserve(ps.size());
    for (const P& p : ps) out.push_back(ProgressBytes::isCleared(p) ? p.clearedPlayTime : 0);
    return out;
}
Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

TEST(ProgressBytes, TheLayoutIsFourLittleEndianBytesPerPuzzle) {
    EXPECT_EQ(ProgressBytes::fromPuzzles({{true, 0x01020304}, {false, 99}, {true, 5000}}),
              (Bytes{4, 3, 2, 1, 0, 0, 0, 0, 0x88, 0x13, 0, 0}));
    EXPECT_TRUE(ProgressBytes::fromPuzzles({}).empty());
    EXPECT_EQ(ProgressBytes::valueAt(arrayOf({-5}), 0), -5);
    EXPECT_EQ(ProgressBytes::countCleared(arrayOf({3, 0, -1, 7}, 3)), 2);
}

TEST(ProgressBytes, MergeTakesEachPuzzlesBestTimeAndTellsWhichSideIsBehind) {
    struct Case {
        const char* name;
        std::vector<P> local;
        Bytes remote;
        std::vector<int> merged;
        bool requireRemoteUpdate;
        bool localUpdated;
        std::vector<bool> newEntries;  // per taken puzzle, in order
    };
    const std::vector<Case> cases = {
        {"three puzzles",
         {{true, 5000}, {false, 0}, {true, 7000}},
         arrayOf({6000, 4000, 0}),
         {5000, 4000, 7000},
         true,
         true,
         {true}},
        {"equal arrays", {{true, 5000}, {false, 0}}, arrayOf({5000, 0}), {5000, 0}, false, false, {}},
        {"remote better only", {{true, 5000}}, arrayOf({4000}), {4000}, false, true, {false}},
        {"longer array, extra ignored", {{true, 5000}}, arrayOf({5000}, 2), {5000}, true, false, {}},
        {"longer by a whole entry", {{false, 0}}, arrayOf({100, 200}), {100}, true, true, {true}},
        {"short array keeps the rest",
         {{true, 5000}, {true, 6000}},
         arrayOf({4000}),
         {4000, 6000},
         true,
         true,
         {false}},
        {"empty array", {{true, 5000}, {false, 0}}, Bytes(), {5000, 0}, true, false, {}},
        {"negative is not cleared",
         {{true, 5000}, {false, 0}},
         arrayOf({-1, -300}),
         {5000, 0},
         true,
         false,
         {}},
        {"empty package, empty array", {}, Bytes(), {}, false, false, {}},
        // Marked cleared without a time: the remote time is taken, as for a puzzle not cleared.
        {"cleared without a time",
         {{true, 0}, {true, -4}},
         arrayOf({3000, 0}),
         {3000, 0},
         false,
         true,
         {true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<P> puzzles = c.local;
        const ProgressBytes::Merge m = ProgressBytes::merge(c.remote, puzzles);
        EXPECT_EQ(timesOf(puzzles), c.merged);
        EXPECT_EQ(m.requireRemoteUpdate, c.requireRemoteUpdate);
        EXPECT_EQ(m.localUpdated, c.localUpdated);
        EXPECT_EQ(m.lengthMismatch, c.remote.size() != c.local.size() * 4);
        std::vector<bool> fresh;
        for (const auto& t : m.taken) fresh.push_back(t.newEntry);
        EXPECT_EQ(fresh, c.newEntries);
        // Whatever the remote held, the array to send back is the better of both sides.
        if (m.requireRemoteUpdate) {
            EXPECT_EQ(valuesOf(ProgressBytes::fromPuzzles(puzzles)),
                      std::vector<int32_t>(c.merged.begin(), c.merged.end()));
        }
    }
}

TEST(ProgressBytes, TwoArraysWithoutAPackageCombinePuzzleByPuzzle) {
    EXPECT_EQ(valuesOf(ProgressBytes::combine(arrayOf({5000, 0, 7000}), arrayOf({6000, 4000}))),
              (std::vector<int32_t>{5000, 4000, 7000}));
    EXPECT_EQ(valuesOf(ProgressBytes::combine(arrayOf({-3, 9}), arrayOf({2, -1, 0, 8}))),
              (std::vector<int32_t>{2, 9, 0, 8}));
    EXPECT_TRUE(ProgressBytes::combine({}, {}).empty());
}

TEST(CloudSaveDocument, WritesInstalledThenHeldEntriesWithKeysEscaped) {
    const Bytes doc =
        CloudSaveDocument::write({{"foods", arrayOf({1})}, {"animals", arrayOf({5000, 0})}},
                                 {{"zz_gone", arrayOf({2})}, {"a\"b/../c", Bytes{1}}, {"foods", Bytes{9}}});
    const std::string a = engine::base64Encode(arrayOf({5000, 0}));
    const std::string f = engine::base64Encode(arrayOf({1}));
    const std::string z = engine::base64Encode(arrayOf({2}));
    EXPECT_EQ(std::string(doc.begin(), doc.end()), "{\"version\":1,\"packages\":{\"animals\":\"" + a +
                                                       "\",\"foods\":\"" + f +
                                                       "\",\"a\\\"b/../c\":\"AQ==\","
                                                       "\"zz_gone\":\"" +
                                                       z + "\"}}");
    const Bytes empty = CloudSaveDocument::write({}, {});
    EXPECT_EQ(std::string(empty.begin(), empty.end()), "{\"version\":1,\"packages\":{}}");
}

TEST(CloudSaveDocument, ReadsWhatItWroteAndRejectsOtherVersionsAndNonObjects) {
    const Bytes doc =
        CloudSaveDocument::write({{"animals", arrayOf({5000, 0, 7})}}, {{"q\"x", arrayOf({3})}});
    CloudSaveDocument::Parsed p = CloudSaveDocument::parse(doc);
    ASSERT_EQ(p.status, CloudSaveDocument::Status::OK);
    EXPECT_FALSE(p.recovered);
    EXPECT_EQ(p.clearedCount, 3);
    EXPECT_EQ(p.packages.at("animals"), arrayOf({5000, 0, 7}));
    EXPECT_EQ(p.packages.at("q\"x"), arrayOf({3}));

    struct Case {
        std::string text;
        CloudSaveDocument::Status status;
        int version;
        size_t packages;
    };
    for (const Case& c : std::vector<Case>{
             {"", CloudSaveDocument::Status::NOT_OBJECT, 0, 0},
             {"[1]", CloudSaveDocument::Status::NOT_OBJECT, 0, 0},
             {"{\"version\":2,\"packages\":{\"a\":\"AQ==\"}}", CloudSaveDocument::Status::BAD_VERSION, 2, 0},
             {"{\"packages\":{}}", CloudSaveDocument::Status::BAD_VERSION, 0, 0},
             {"{\"version\":\"1\"}", CloudSaveDocument::Status::BAD_VERSION, 0, 0},
             {"{\"version\":1}", CloudSaveDocument::Status::OK, 1, 0},
             // Non-strings and values that decode to nothing are skipped; a later twin replaces.
             {"{\"version\":1,\"packages\":{\"a\":5,\"b\":\"\",\"c\":\"AQ==\",\"c\":\"AgI=\"}}",
              CloudSaveDocument::Status::OK, 1, 1},
         }) {
        SCOPED_TRACE(c.text);
        p = CloudSaveDocument::parse(text(c.text));
        EXPECT_EQ(p.status, c.status);
        EXPECT_EQ(p.version, c.version);
        EXPECT_EQ(p.packages.size(), c.packages);
    }
    EXPECT_EQ(p.packages.at("c"), (Bytes{2, 2}));
}

TEST(CloudSaveDocument, ANulInsideAValueIsRepairedUpToItsClosingQuote) {
    std::string raw = "{\"version\":1,\"packages\":{\"animals\":\"" +
                      engine::base64Encode(arrayOf({5000, 6000})) + "\",\"foods\":\"AQAAAA==\"}}";
    raw.insert(raw.find("animals") + 10 + 8, 1, '\0');  // after the first eight Base64 characters
    const CloudSaveDocument::Parsed p = CloudSaveDocument::parse(text(raw));
    ASSERT_EQ(p.status, CloudSaveDocument::Status::OK);
    EXPECT_TRUE(p.recovered);
    const Bytes full = arrayOf({5000, 6000});
    EXPECT_EQ(p.packages.at("animals"), Bytes(full.begin(), full.begin() + 6));
    EXPECT_EQ(p.packages.at("foods"), arrayOf({1}));
    EXPECT_EQ(CloudSaveDocument::repairNul(std::string("a\0bc\"d\0", 7)), "a\"d");
}

}  // namespace
