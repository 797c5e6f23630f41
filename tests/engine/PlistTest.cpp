/*
 * Checks property list reading and writing through FileUtils and the Plist parser beneath it. One
 * shared sample map is written, read back and compared, first by this code alone and then by way
 * of Python. Handwritten documents cover the syntax other writers use and the malformed input that
 * has to be refused. Failure is all or nothing for the file reader: a broken document gives an
 * empty map, not the entries parsed before the fault. Files are created in a TempDir local to each
 * test.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/base/FileUtils.h"
#include "engine/base/Plist.h"
#include "engine/base/Value.h"
#include "tests/support/TempDir.h"

using engine::FileUtils;
using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

namespace {

// Counts the direct entries of the directory, without descending into subdirectories.
int countFiles(const std::string& dir) {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        (void)entry;
        ++n;
    }
    return n;
}

// Covers each kind of value the tests compare, including the awkward ones: false next to a zero
// integer, empty containers, an empty string, and text with the characters XML has to escape plus
// a three-byte UTF-8 character. The tests name these keys and values literally, the Python script
// included, so a change here has to be carried over to them.
ValueMap sampleMap() {
    ValueMap puzzle;
    puzzle["cleared"] = true;
    puzzle["cleared_play_time"] = 123456;
    puzzle["play_time"] = 0;
    ValueMap root;
    root["10_cat"] = puzzle;
    root["flag_off"] = false;
    root["negative"] = -42;
    root["ratio"] = 0.4f;
    root["pi"] = 3.141592653589793;
    root["text"] = std::string("a < b & c > d \"q\" 'a' \xea\xb0\x80");
    root["empty_text"] = "";
    root["list"] = ValueVector{Value(1), Value("two"), Value(ValueVector{}), Value(ValueMap{})};
    root["empty_map"] = ValueMap{};
    return root;
}

TEST(Plist, RoundTripsEveryKindThroughAFile) {
    testing_support::TempDir dir;
    std::string path = dir.file("pkg.plist");
    ValueMap written = sampleMap();
    ASSERT_TRUE(FileUtils::getInstance()->writeValueMapToFile(written, path));
    ValueMap read = FileUtils::getInstance()->getValueMapFromFile(path);

    // The size is checked first because operator[] below inserts a missing key as an empty value.
    ASSERT_EQ(read.size(), written.size());
    const ValueMap& puzzle = read["10_cat"].asValueMap();
    EXPECT_TRUE(puzzle.at("cleared").asBool());
    // The type is checked beside the number so that an integer does not come back as a real or a
    // string.
    EXPECT_EQ(puzzle.at("cleared_play_time").getType(), Value::Type::INTEGER);
    EXPECT_EQ(puzzle.at("cleared_play_time").asInt(), 123456);
    EXPECT_FALSE(read["flag_off"].asBool());
    EXPECT_EQ(read["flag_off"].getType(), Value::Type::BOOLEAN);
    EXPECT_EQ(read["negative"].asInt(), -42);
    float ratio = read["ratio"].asFloat();
    // Exact equality is intended: the written decimal text needs enough digits to give back the
    // same float.
    EXPECT_EQ(ratio, 0.4f);
    EXPECT_EQ(read["pi"].asDouble(), 3.141592653589793);
    EXPECT_EQ(read["text"].asString(), written["text"].asString());
    // A string literal converts to bool implicitly in C++, so this type check also shows that ""
    // was stored as text.
    EXPECT_EQ(read["empty_text"].getType(), Value::Type::STRING);
    ASSERT_EQ(read["list"].asValueVector().size(), 4u);
    EXPECT_EQ(read["list"].asValueVector()[1].asString(), "two");
    EXPECT_EQ(read["list"].asValueVector()[3].getType(), Value::Type::MAP);
    EXPECT_EQ(read["empty_map"].getType(), Value::Type::MAP);
}

TEST(Plist, WritingIsDeterministicAndLeavesNoTemporaryFile) {
    testing_support::TempDir dir;
    std::string a = dir.file("a.plist"), b = dir.file("b.plist");
    ASSERT_TRUE(FileUtils::getInstance()->writeValueMapToFile(sampleMap(), a));
    ASSERT_TRUE(FileUtils::getInstance()->writeValueMapToFile(sampleMap(), b));
    // The two maps are built separately, so equal files mean the output depends on the content
    // alone.
    EXPECT_EQ(FileUtils::getInstance()->getStringFromFile(a), FileUtils::getInstance()->getStringFromFile(b));
    // Only a.plist and b.plist may remain; a leftover temporary file beside them would raise the
    // count.
    EXPECT_EQ(countFiles(dir.path()), 2);
}

TEST(Plist, ReadsWhatOtherWritersProduce) {
    // A byte order mark, a DOCTYPE, a comment, a padded integer, character references, a CDATA
    // section and self-closing tags all have to be accepted in one document.
    const char* text =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//X//DTD PLIST 1.0//EN\" \"http://example.com/x.dtd\">\n"
        "<plist version=\"1.0\"><!-- comment -->\n"
        "<dict>\n"
        "  <key>frames</key><dict><key>a.png</key><dict>\n"
        "    <key>frame</key><string>{{0,0},{10,10}}</string>\n"
        "    <key>rotated</key><false/></dict></dict>\n"
        "  <key>n</key><integer> 7 </integer>\n"
        "  <key>big</key><integer>4294967296</integer>\n"
        "  <key>r</key><real>1e3</real>\n"
        "  <key>e</key><string>&#x41;&#66;&amp;&lt;<![CDATA[<raw>]]></string>\n"
        "  <key>empty</key><string/>\n"
        "  <key>d</key><date>2020-01-01T00:00:00Z</date>\n"
        "  <key>n</key><integer>8</integer>\n"
        "</dict>\n"
        "</plist>\n";
    ValueMap map;
    ASSERT_TRUE(engine::Plist::parse(text, map));
    EXPECT_EQ(map["frames"].asValueMap().at("a.png").asValueMap().at("frame").asString(), "{{0,0},{10,10}}");
    EXPECT_EQ(map["n"].asInt(), 8);  // the last of a repeated key wins
    // 4294967296 is 2^32, too large for a 32-bit int, so the integer element becomes a double,
    // which holds it exactly.
    EXPECT_EQ(map["big"].getType(), Value::Type::DOUBLE);
    EXPECT_EQ(map["big"].asDouble(), 4294967296.0);
    EXPECT_EQ(map["r"].asInt(), 1000);
    // The pieces join in order: &#x41; is A, &#66; is B, then come & and <, and the CDATA section
    // adds <raw> without treating it as a tag.
    EXPECT_EQ(map["e"].asString(), "AB&<<raw>");
    EXPECT_EQ(map["empty"].asString(), "");
    // A date stays as its text, with no date type of its own.
    EXPECT_EQ(map["d"].asString(), "2020-01-01T00:00:00Z");
}

TEST(Plist, BrokenOrMissingFilesGiveAnEmptyMap) {
    testing_support::TempDir dir;
    // Many entries hold a valid a = 1 or a = x before or around the fault, so they also show that
    // a partial result is thrown away. In the "trailing" entry, for example, the dict is complete
    // and only the text after the closing plist tag spoils it.
    const char* broken[] = {
        "",
        "not xml at all",
        "<plist version=\"1.0\"><dict><key>a</key><integer>1</integer></dict>",  // unclosed
        "<plist><dict><key>a</key><integer>1</integer></dict></plist>trailing",
        "<plist><array><integer>1</integer></array></plist>",  // root not dict
        "<plist><dict><key>a</key></dict></plist>",            // key without value
        "<plist><dict><integer>1</integer></dict></plist>",    // value without key
        "<plist><dict><key>a</key><integer>12x</integer></dict></plist>",
        "<plist><dict><key>a</key><real>abc</real></dict></plist>",
        "<plist><dict><key>a</key><string>&bogus;</string></dict></plist>",
        "<plist><dict><key>a</key><widget>1</widget></dict></plist>",
        "<plist><dict><key>a</key><string>x</dict></plist>",
        "<plist><dict><key>a</key><string>x</string></array></plist>",
        "<plist><dict/></plist><plist><dict/></plist>",                      // two roots
        "<plist><dict/><dict/></plist>",                                     // two values
        "<plist><dict>junk<key>a</key><integer>1</integer></dict></plist>",  // text in a dict
        "<plist><dict><key>a</key><true>x</true></dict></plist>",
        "<plist><dict><key>a</key><string>a<b/>c</string></dict></plist>",      // element in text
        "<plist><dict><key>a<!--x</key></dict></plist>",                        // unclosed comment
        "<plist><dict><key>a</key><string><![CDATA[x</string></dict></plist>",  // unclosed CDATA
        "<plist><dict><key>a</key><string>&#0;</string></dict></plist>",
        "<plist><dict><key>a</key><string>&#x110000;</string></dict></plist>",
        "<plist><dict><key>a</key><string>&#xZZ;</string></dict></plist>",
        "<plist><dict><key>a</key><string>a & b</string></dict></plist>",
        "<plist><dict></array></plist>",
        "<plist><dict><key>a</key><array><integer>1</integer></dict></plist>",  // array left open
    };
    int i = 0;
    for (const char* text : broken) {
        // The counter gives each document its own file, so no case can read what an earlier one
        // left.
        std::string path = dir.file("broken" + std::to_string(i++) + ".plist");
        ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile(text, path));
        EXPECT_TRUE(FileUtils::getInstance()->getValueMapFromFile(path).empty()) << text;
    }
    // A missing file looks the same as a broken one to the caller: an empty map.
    EXPECT_TRUE(FileUtils::getInstance()->getValueMapFromFile(dir.file("missing.plist")).empty());

    // Deep nesting is refused rather than recursed into without bound.
    std::string deep = "<plist><dict><key>a</key>";
    // The arrays are never closed, so the answer is false in any event. What matters is that parse
    // returns at all, since one stack frame or more for each of 100000 levels could exhaust the
    // stack.
    for (int d = 0; d < 100000; ++d) deep += "<array>";
    ValueMap map;
    EXPECT_FALSE(engine::Plist::parse(deep, map));
}

// Python's plistlib, the reference writer and reader of the format: what it writes reads here, and
// what is written here reads there with the same values and comes back through it unchanged.
TEST(Plist, AgreesWithPythonsPlistlib) {
    testing_support::TempDir dir;
    const std::string ours = dir.file("ours.plist"), back = dir.file("back.plist"),
                      theirs = dir.file("theirs.plist");
    ASSERT_TRUE(FileUtils::getInstance()->writeValueMapToFile(sampleMap(), ours));
    const std::string script = dir.file("check.py");
    // The script loads the first path and asserts its values, dumps the loaded data to the second
    // path, and writes a map of its own to the third.
    ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile(
        "import datetime, plistlib, sys\n"
        "d = plistlib.load(open(sys.argv[1], 'rb'))\n"
        "assert d['10_cat'] == {'cleared': True, 'cleared_play_time': 123456, 'play_time': 0}, d\n"
        "assert d['flag_off'] is False and d['negative'] == -42 and d['pi'] == 3.141592653589793, d\n"
        "assert abs(d['ratio'] - 0.4) < 1e-7 and d['empty_text'] == '' and d['empty_map'] == {}, d\n"
        "assert d['text'] == 'a < b & c > d \"q\" \\'a\\' \\uac00', repr(d['text'])\n"
        "assert d['list'] == [1, 'two', [], {}], d\n"
        "plistlib.dump(d, open(sys.argv[2], 'wb'))\n"
        "plistlib.dump({'s': 'x\\ny &amp; \\u00e9', 'big': 2**40, 'f': 0.5, 'b': b'\\x00\\x01',\n"
        "               'when': datetime.datetime(2020, 1, 2, 3, 4, 5), 'nested': {'a': [{'b': True}]}},\n"
        "              open(sys.argv[3], 'wb'))\n",
        script));
    // The paths are passed in the order the script reads them from sys.argv. A failed Python
    // assert gives a nonzero exit status and fails the test here, as does a machine without
    // python3.
    ASSERT_EQ(std::system(("python3 " + script + " " + ours + " " + back + " " + theirs).c_str()), 0);

    ValueMap read = FileUtils::getInstance()->getValueMapFromFile(back);
    const ValueMap written = sampleMap();
    ASSERT_EQ(read.size(), written.size());
    // ratio is left out of this list and compared as a float below, the precision it was stored
    // with.
    for (const char* key :
         {"10_cat", "flag_off", "negative", "pi", "text", "empty_text", "list", "empty_map"}) {
        EXPECT_EQ(read[key], written.at(key)) << key;
    }
    EXPECT_EQ(read["ratio"].asFloat(), 0.4f);

    ValueMap other = FileUtils::getInstance()->getValueMapFromFile(theirs);
    // The &amp; is literal text in the Python string, so the file holds it escaped once more and
    // the reader must unescape exactly once. The last two bytes are U+00E9 in UTF-8.
    EXPECT_EQ(other["s"].asString(), "x\ny &amp; \xc3\xa9");
    // 2**40 again exceeds a 32-bit int and is read as a double.
    EXPECT_EQ(other["big"].asDouble(), 1099511627776.0);
    EXPECT_EQ(other["f"].asDouble(), 0.5);
    // Binary data is kept as its base64 text, here for the bytes 0 and 1. plistlib puts that text
    // on a line of its own, so the whitespace around it has to be dropped.
    EXPECT_EQ(other["b"].asString(), "AAE=");
    EXPECT_EQ(other["when"].asString(), "2020-01-02T03:04:05Z");
    EXPECT_TRUE(other["nested"].asValueMap().at("a").asValueVector().at(0).asValueMap().at("b").asBool());
}

}  // namespace
