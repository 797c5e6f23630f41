// The package index: titles and puzzles per locale, and what a malformed index gives.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/logic/PackageIndex.h"

namespace {

namespace fs = std::filesystem;

bool parse(const std::string& text, PackageIndex& out) {
    return PackageIndex::parse(text.data(), text.size(), out);
}

// One line a locale: "code|title|key=title,key=title"; "-" for no title.
std::string describe(const PackageIndex& index) {
    std::string out;
    for (const PackageIndex::Locale& l : index.locales) {
        out += l.code + "|" + (l.title ? *l.title : "-") + "|";
        for (size_t i = 0; i < l.puzzles.size(); ++i)
            out += (i ? "," : "") + l.puzzles[i].key + "=" + l.puzzles[i].title;
        out += "\n";
    }
    return out;
}

TEST(PackageIndexTest, EachLocaleGivesItsTitleAndThePuzzlesInDocumentOrder) {
    struct Case {
        const char* text;
        const char* want;
    };
    const Case cases[] = {
        // The title may stand anywhere; it is never a puzzle and does not move one.
        {R"({"en": {"10_cat": "Cat", "__pkg_name__": "Animals", "05_dog": "Dog"},
             "ko": {"__pkg_name__": "동물"}, "ja": {}})",
         "en|Animals|10_cat=Cat,05_dog=Dog\nko|동물|\nja|-|\n"},
        // Members that are not strings are no puzzles and no title.
        {R"({"en": {"10_cat": 3, "__pkg_name__": 1, "05_dog": "Dog", "15_owl": null, "x": {"y": "z"}}})",
         "en|-|05_dog=Dog\n"},
        // A locale that is not an object lists nothing.
        {R"({"en": ["10_cat"], "ko": "Animals", "ja": null})", "en|-|\nko|-|\nja|-|\n"},
        // Repeats stay as the document has them; the last title counts.
        {R"({"en": {"a": "1", "__pkg_name__": "One", "a": "2", "__pkg_name__": "Two"}, "en": {"b": "3"}})",
         "en|Two|a=1,a=2\nen|-|b=3\n"},
        {R"({})", ""},
    };
    for (const Case& c : cases) {
        PackageIndex index;
        ASSERT_TRUE(parse(c.text, index)) << c.text;
        EXPECT_EQ(c.want, describe(index)) << c.text;
    }
}

TEST(PackageIndexTest, FindTakesTheFirstLocaleOfTheCode) {
    PackageIndex index;
    ASSERT_TRUE(parse(R"({"en": "not an object", "ko": {"a": "A"}, "en": {"b": "B"}})", index));
    const PackageIndex::Locale* en = index.find("en");
    ASSERT_NE(nullptr, en);
    EXPECT_TRUE(en->puzzles.empty()) << "as a look-up by name finds it";
    ASSERT_NE(nullptr, index.find("ko"));
    EXPECT_EQ("A", index.find("ko")->puzzles.at(0).title);
    EXPECT_EQ(nullptr, index.find("ja"));
    EXPECT_EQ(nullptr, index.find(""));
    EXPECT_EQ(nullptr, index.find("e"));
}

TEST(PackageIndexTest, ARootThatIsNotAnObjectLeavesTheIndexAsItWas) {
    PackageIndex index;
    ASSERT_TRUE(parse(R"({"en": {"a": "A"}})", index));
    const std::string before = describe(index);
    for (const std::string& text :
         {std::string("[1, 2]"), std::string(""), std::string("{\"en\": {"), std::string("\"text\""),
          std::string("null"), std::string("{} {}"), std::string(1000000, '[')}) {
        EXPECT_FALSE(parse(text, index)) << text.substr(0, 20);
        EXPECT_EQ(before, describe(index));
    }
    // Nesting that would run a recursive parser out of stack, inside an otherwise good index.
    const std::string deep =
        "{\"en\": {\"a\": \"A\", \"b\": " + std::string(100000, '[') + std::string(100000, ']') + "}}";
    ASSERT_TRUE(parse(deep, index));
    EXPECT_EQ("en|-|a=A\n", describe(index));
}

TEST(PackageIndexTest, TheBytesGivenAreReadAndNoMore) {
    const std::string text = R"({"en": {"a": "A"}})";
    PackageIndex index;
    // An entry's buffer is not terminated: what follows it is not part of the index.
    const std::string buffer = text + "garbage";
    ASSERT_TRUE(PackageIndex::parse(buffer.data(), text.size(), index));
    EXPECT_EQ("en|-|a=A\n", describe(index));
    // Names and titles keep every byte, an escaped NUL too.
    ASSERT_TRUE(parse(R"({"en": {"a\u0000b": "x\u0000y"}})", index));
    ASSERT_EQ(1u, index.locales.at(0).puzzles.size());
    EXPECT_EQ(std::string("a\0b", 3), index.locales[0].puzzles[0].key);
    EXPECT_EQ(std::string("x\0y", 3), index.locales[0].puzzles[0].title);
}

// The same description from Python's own JSON reader, which keeps repeated names in order.
std::string pythonDescribe(const std::string& path) {
    const std::string script =
        "import json,sys\n"
        "root = json.load(open(sys.argv[1], encoding='utf-8'), object_pairs_hook=list)\n"
        "out = []\n"
        "for code, v in root:\n"
        "    title, puzzles = '-', []\n"
        "    if isinstance(v, list) and all(isinstance(p, tuple) for p in v):\n"
        "        for k, t in v:\n"
        "            if not isinstance(t, str): continue\n"
        "            if k == '__pkg_name__': title = t\n"
        "            else: puzzles.append(k + '=' + t)\n"
        "    out.append(code + '|' + title + '|' + ','.join(puzzles) + '\\n')\n"
        "sys.stdout.buffer.write(''.join(out).encode('utf-8'))\n";
    const std::string cmd = "python3 -c \"" + script + "\" '" + path + "'";
    std::string text;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) text.append(buf, n);
    pclose(pipe);
    return text;
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(PackageIndexTest, ReadsEveryShippedIndexAndOddEscapesAsPythonDoes) {
    std::vector<std::string> paths = {PULO_SOURCE_DIR "/tests/fixtures/index/escapes.json"};
    for (const auto& pkg : fs::directory_iterator(PULO_SOURCE_DIR "/puzzles"))
        if (fs::exists(pkg.path() / PackageIndex::kFileName))
            paths.push_back((pkg.path() / PackageIndex::kFileName).string());
    ASSERT_GT(paths.size(), 5u);
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const std::string text = readAll(path);
        PackageIndex index;
        ASSERT_TRUE(parse(text, index));
        const std::string want = pythonDescribe(path);
        ASSERT_FALSE(want.empty()) << "python3";
        EXPECT_EQ(want, describe(index));
    }
}

}  // namespace
