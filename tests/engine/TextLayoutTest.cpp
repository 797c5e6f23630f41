/*
 * Checks text layout from UTF-8 decoding through line breaking to letter positions. Most layout
 * tests use made-up headless metrics, so widths and positions can be worked out by hand; the
 * parameterised tests repeat the main rules with real FreeType fonts, where only relations between
 * measures are asserted. A third group covers the fallback font, which still lays text out but
 * reports zero lines. Headless metrics and the forced fallback are settings shared by the whole
 * process, so a test that turns one on has to turn it off again.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/Font.h"
#include "engine/TextLayout.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "tests/support/TempDir.h"

using engine::Font;
using engine::HeadlessFontMetrics;
using engine::Size;
using engine::TextLayout;

namespace {

// Absolute paths: these fonts must be installed on the machine that runs the tests, or the
// FreeType checks fail.
const char* const kNanum = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";
const char* const kNanumBold = "/usr/share/fonts/truetype/nanum/NanumGothicBold.ttf";
const char* const kIpaex = "/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf";

// Height 0 leaves the height to follow the number of lines, and width 0 means no wrapping.
TextLayout::Params wrapAt(float w, TextLayout::HAlign h = TextLayout::HAlign::LEFT) {
    TextLayout::Params p;
    p.dimensions = Size(w, 0.f);
    p.hAlign = h;
    return p;
}

// The text of each laid-out line, blanks kept, newlines dropped.
std::vector<std::string> lineTexts(const TextLayout& l, const std::string& text) {
    // Sized by the laid-out count rather than by the letters, so a line that holds no letters
    // still appears as an empty string.
    std::vector<std::string> out(static_cast<size_t>(l.getLaidOutLines()));
    const auto& letters = l.getLetters();
    for (size_t i = 0; i < letters.size(); ++i) {
        if (letters[i].code == U'\n') continue;
        // A letter's bytes run up to the next letter's byteIndex, or to the end of the text for
        // the last one. That keeps characters of several bytes whole without decoding them again.
        const size_t end = i + 1 < letters.size() ? letters[i + 1].byteIndex : text.size();
        out[static_cast<size_t>(letters[i].line)] +=
            text.substr(letters[i].byteIndex, end - letters[i].byteIndex);
    }
    return out;
}

}  // namespace

// byteIndex counts bytes, not characters: a Hangul syllable takes three, so in the second case the
// letter after it sits at 4. Each byte that cannot be part of a valid sequence becomes one U+FFFD
// and decoding resumes at the next byte, so a bad sequence of three bytes gives three.
TEST(TextLayoutUtf8, DecodesCodePointsWithTheirByteIndex) {
    struct Case {
        std::string text;
        std::vector<char32_t> codes;
        std::vector<size_t> bytes;
    };
    const Case cases[] = {
        {"ab", {U'a', U'b'}, {0, 1}},
        {"a한b", {U'a', U'한', U'b'}, {0, 1, 4}},
        {"\xC3\xA9\xF0\x9F\x98\x80", {0xE9, 0x1F600}, {0, 2}},
        {"a\xFF"
         "b",
         {U'a', 0xFFFD, U'b'},
         {0, 1, 2}},                                            // stray byte
        {"\xE3\x81", {0xFFFD, 0xFFFD}, {0, 1}},                 // truncated at the end
        {"\xC0\xAF", {0xFFFD, 0xFFFD}, {0, 1}},                 // overlong '/'
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}, {0, 1, 2}},  // a surrogate
        {"", {}, {}},
    };
    for (const Case& c : cases) {
        const auto d = TextLayout::decodeUtf8(c.text);
        // Fatal on purpose: the loop indexes the expected lists by the decoded size.
        ASSERT_EQ(d.size(), c.codes.size()) << c.text;
        for (size_t i = 0; i < d.size(); ++i) {
            EXPECT_EQ(d[i].code, c.codes[i]) << c.text << " at " << i;
            EXPECT_EQ(d[i].byteIndex, c.bytes[i]) << c.text << " at " << i;
        }
    }
}

TEST(TextLayoutUtf8, ClassifiesScripts) {
    using CC = TextLayout::CharClass;
    EXPECT_EQ(TextLayout::classify(U'a'), CC::NARROW);
    EXPECT_EQ(TextLayout::classify(U'7'), CC::DIGIT);
    EXPECT_EQ(TextLayout::classify(U' '), CC::SPACE);
    // The ideographic space is a blank like the ASCII one, although it lies next to the CJK
    // punctuation.
    EXPECT_EQ(TextLayout::classify(0x3000), CC::SPACE);
    EXPECT_EQ(TextLayout::classify(U'\n'), CC::NEWLINE);
    EXPECT_EQ(TextLayout::classify(U'한'), CC::HANGUL);
    EXPECT_EQ(TextLayout::classify(U'あ'), CC::CJK);
    EXPECT_EQ(TextLayout::classify(U'カ'), CC::CJK);
    EXPECT_EQ(TextLayout::classify(U'漢'), CC::CJK);
    EXPECT_EQ(TextLayout::classify(U'。'), CC::CJK);
    EXPECT_TRUE(TextLayout::isWide(U'Ａ'));
    // Width goes by the form and not the script: the full-width Latin letter is wide, this
    // katakana is not.
    EXPECT_FALSE(TextLayout::isWide(U'ｶ'));  // half-width katakana
}

// Headless metrics at size 10: narrow 5, digit 5.5, blank 2.5, wide 10, line height 12.
class TextLayoutHeadless : public ::testing::Test {
protected:
    void SetUp() override {
        HeadlessFontMetrics m;
        // The metrics must be in place before Font::get, which picks the kind of font it returns
        // by them.
        Font::setHeadlessMetrics(&m);
        font = Font::get("fonts/GodoM.ttf", 10.f);
    }
    // Puts real fonts back; otherwise the FreeType tests would be handed headless ones.
    void TearDown() override { Font::setHeadlessMetrics(nullptr); }
    std::shared_ptr<Font> font;
};

// "hello world" measures 10 * 5 + 2.5 = 52.5. At width 30 "hello " takes 27.5 and the next letter
// would make 32.5, so the line breaks at the blank. At width 25 "Play" takes 20 and a kanji would
// make 30. A newline at the end opens one more, empty line.
TEST_F(TextLayoutHeadless, BreaksLinesAtTheWidth) {
    struct Case {
        const char* text;
        float width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"hello world", 0.f, {"hello world"}},
        {"hello world", 30.f, {"hello ", "world"}},
        {"hello world", 55.f, {"hello world"}},          // exactly 52.5 wide
        {"hello   world", 30.f, {"hello   ", "world"}},  // blanks hang at the line end
        {"abcdefghij", 20.f, {"abcd", "efgh", "ij"}},    // a word longer than the line
        {"a\nb", 0.f, {"a", "b"}},
        {"a\n", 0.f, {"a", ""}},
        {"\n\n", 100.f, {"", "", ""}},
        {"hello\nworld wide", 40.f, {"hello", "world ", "wide"}},
        // Kana and kanji break anywhere.
        {"日本語のテキスト", 30.f, {"日本語", "のテキ", "スト"}},
        // Not before a closing mark or a small kana: "。" pulls "う" along.
        {"あいう。", 30.f, {"あい", "う。"}},
        {"あきょ", 25.f, {"あ", "きょ"}},
        {"きょ", 15.f, {"き", "ょ"}},  // no room: the rule gives way
        // Hangul wraps at blanks like Latin, and only within a word when it must.
        {"한국어 문장", 35.f, {"한국어 ", "문장"}},
        {"한국어문장입니다", 35.f, {"한국어", "문장입", "니다"}},
        // Latin next to CJK may break at the boundary.
        {"Play日本", 25.f, {"Play", "日本"}},
    };
    for (const Case& c : cases) {
        const TextLayout l = TextLayout::layout(*font, c.text, wrapAt(c.width));
        EXPECT_EQ(lineTexts(l, c.text), c.lines) << c.text << " at " << c.width;
        EXPECT_EQ(l.getNumLines(), static_cast<int>(c.lines.size())) << c.text;
        if (c.width > 0.f) {
            // Reported widths leave out trailing blanks: "hello   " would be 32.5 with them, over
            // the limit of 30, but counts as 25. Width 0 has no limit to check.
            for (float w : l.getLineWidths()) EXPECT_LE(w, c.width) << c.text;
        }
    }
}

TEST_F(TextLayoutHeadless, ContentSizeFollowsTheDimensions) {
    struct Case {
        Size dims;
        float maxLineWidth;
        Size expected;
        int lines;
    };
    // Two lines of 12 give the height 24. The last case shows how the two limits differ:
    // dimensions set the content width itself, while maxLineWidth only wraps, leaving the widest
    // line, 5 * 5 = 25.
    const Case cases[] = {
        {Size(0, 0), 0.f, Size(52.5f, 12.f), 1},    // natural size
        {Size(100, 0), 0.f, Size(100.f, 12.f), 1},  // w > 0 is the content width
        {Size(30, 0), 0.f, Size(30.f, 24.f), 2},    // h = 0: lines x line height
        {Size(30, 50), 0.f, Size(30.f, 50.f), 2},   // fixed box
        {Size(0, 0), 30.f, Size(25.f, 24.f), 2},    // max line width: wraps, natural width
    };
    for (const Case& c : cases) {
        TextLayout::Params p;
        p.dimensions = c.dims;
        p.maxLineWidth = c.maxLineWidth;
        const TextLayout l = TextLayout::layout(*font, "hello world", p);
        EXPECT_FLOAT_EQ(l.getContentSize().width, c.expected.width);
        EXPECT_FLOAT_EQ(l.getContentSize().height, c.expected.height);
        EXPECT_EQ(l.getNumLines(), c.lines);
    }
    const TextLayout empty = TextLayout::layout(*font, "", wrapAt(100.f));
    // Empty text has no line at all, whereas text made of a single newline character would have
    // two, both empty.
    EXPECT_EQ(empty.getNumLines(), 0);
    EXPECT_EQ(empty.getContentSize(), Size(100.f, 0.f));
}

TEST_F(TextLayoutHeadless, LettersSitAtTheirQuadCentres) {
    // Line top 24, ascender 9.6: baselines 14.4 and 2.4; quads rise 8 above the baseline, 10 high.
    const TextLayout l = TextLayout::layout(*font, "ab c\n한", TextLayout::Params());
    const auto& letters = l.getLetters();
    ASSERT_EQ(letters.size(), 6u);
    EXPECT_FLOAT_EQ(letters[0].center.x, 2.5f);
    // The quad's top is 14.4 + 8 = 22.4 and its height 10, so the centre lies at 17.4.
    EXPECT_FLOAT_EQ(letters[0].center.y, 17.4f);
    EXPECT_FLOAT_EQ(letters[1].center.x, 7.5f);
    EXPECT_FALSE(letters[2].visible);  // blank
    // The pen stands at 5 + 5 + 2.5 = 12.5 after "ab ", and half of a narrow letter adds 2.5.
    EXPECT_FLOAT_EQ(letters[3].center.x, 15.f);
    EXPECT_FALSE(letters[4].visible);  // newline
    EXPECT_TRUE(letters[5].visible);
    EXPECT_EQ(letters[5].line, 1);
    // Blanks and the newline keep their place in the list, so the index still counts five single
    // bytes before the syllable.
    EXPECT_EQ(letters[5].byteIndex, 5u);
    EXPECT_FLOAT_EQ(letters[5].center.x, 5.f);
    EXPECT_FLOAT_EQ(letters[5].center.y, 5.4f);
    EXPECT_EQ(letters[5].size, Size(10.f, 10.f));
}

TEST_F(TextLayoutHeadless, AlignsLinesInTheBox) {
    using H = TextLayout::HAlign;
    using V = TextLayout::VAlign;
    struct Case {
        H h;
        V v;
        float firstX;  // centre of "a"
        float firstY;
    };
    // Box 100 x 60, one 10-wide line of 12: baseline = line top - 9.6, centre = baseline + 3.
    const Case cases[] = {
        {H::LEFT, V::TOP, 2.5f, 60.f - 6.6f},
        {H::CENTER, V::CENTER, 47.5f, 36.f - 6.6f},
        {H::RIGHT, V::BOTTOM, 92.5f, 12.f - 6.6f},
    };
    for (const Case& c : cases) {
        TextLayout::Params p;
        p.dimensions = Size(100.f, 60.f);
        p.hAlign = c.h;
        p.vAlign = c.v;
        const TextLayout l = TextLayout::layout(*font, "ab", p);
        EXPECT_FLOAT_EQ(l.getLetters()[0].center.x, c.firstX);
        EXPECT_NEAR(l.getLetters()[0].center.y, c.firstY, 1e-4);
    }
    // Each line aligns on its own; trailing blanks do not count.
    const TextLayout l = TextLayout::layout(*font, "ab \nabcd", wrapAt(40.f, H::CENTER));
    // "ab" without its blank is 10 wide and starts at (40 - 10) / 2 = 15. Counting the blank would
    // put this centre at 16.25.
    EXPECT_FLOAT_EQ(l.getLetters()[0].center.x, 17.5f);
    // Index 4 is the first letter after the newline; its line is 20 wide and starts at 10.
    EXPECT_FLOAT_EQ(l.getLetters()[4].center.x, 12.5f);
}

TEST_F(TextLayoutHeadless, MetricsAreConfigurable) {
    HeadlessFontMetrics m;
    // Metrics are multiples of the font size: at size 10 the advance is 10 and the line height 20.
    // Path and size are the same as in SetUp, yet the new values must take effect.
    m.narrowAdvance = 1.f;
    m.lineHeight = 2.f;
    Font::setHeadlessMetrics(&m);
    const auto f = Font::get("fonts/GodoM.ttf", 10.f);
    const TextLayout l = TextLayout::layout(*f, "abc", TextLayout::Params());
    EXPECT_EQ(l.getContentSize(), Size(30.f, 20.f));
    EXPECT_EQ(l.getNumLines(), 1);
}

TEST(TextLayoutFallback, MissingFontReportsNoLineCount) {
    std::vector<std::string> logs;
    engine::setLogSink([&](const std::string& s) { logs.push_back(s); });
    const auto f = Font::get("fonts/NoSuchFont.ttf", 30.f);
    // Taken out as soon as the font is made, because the sink refers to a local vector.
    engine::setLogSink(nullptr);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->isFallback());
    ASSERT_FALSE(logs.empty());
    EXPECT_NE(logs[0].find("fonts/NoSuchFont.ttf"), std::string::npos);

    const TextLayout l = TextLayout::layout(*f, "one\ntwo", wrapAt(475.f));
    // Zero lines is how a fallback layout shows that its count is not to be relied on. Code that
    // divides by this count must test for 0 first; getLaidOutLines still gives the real 2.
    EXPECT_EQ(l.getNumLines(), 0);
    EXPECT_TRUE(l.isFallback());
    EXPECT_EQ(l.getLaidOutLines(), 2);
    EXPECT_GT(l.getContentSize().height, 0.f);  // still sized, so callers can estimate lines
}

TEST(TextLayoutFallback, SwitchForcesTheFallback) {
    Font::setForceFallback(true);
    const auto f = Font::get(kNanum, 30.f);
    EXPECT_TRUE(f->isFallback());
    EXPECT_EQ(TextLayout::layout(*f, "text", TextLayout::Params()).getNumLines(), 0);
    // The switch outlives the test, so it is turned off here. The same path and size then has to
    // give the real font, not the fallback handed out a moment ago.
    Font::setForceFallback(false);
    EXPECT_FALSE(Font::get(kNanum, 30.f)->isFallback());
}

TEST(TextLayoutFallback, FontsAreFoundThroughTheSearchPaths) {
    testing_support::TempDir dir;
    ASSERT_TRUE(engine::FileUtils::getInstance()->createDirectory(dir.file("fonts")));
    // The link gives an installed font the relative name being asked for, so finding it proves
    // that the search path was used.
    ASSERT_EQ(symlink(kNanum, dir.file("fonts/GodoM.ttf").c_str()), 0);
    engine::FileUtils::getInstance()->addSearchPath(dir.path(), true);
    EXPECT_EQ(Font::get("fonts/GodoM.ttf", 30.f)->getKind(), Font::Kind::FREETYPE);
    EXPECT_TRUE(Font::get("fonts/NotThere.ttf", 30.f)->isFallback());
}

// The fonts the build ships are made from these Debian files.
class TextLayoutFreeType : public ::testing::TestWithParam<const char*> {};

// Runs once for each font listed at the end. The fonts differ in glyph widths and line heights, so
// expected values are taken from the font or hold for all three.
TEST_P(TextLayoutFreeType, PopupTitleAndBodyLineCounts) {
    const auto title = Font::get(GetParam(), 44.f);
    ASSERT_EQ(title->getKind(), Font::Kind::FREETYPE);
    EXPECT_GT(title->getLineHeight(), 40.f);

    // A short title is one line: the popup's title panel is hT - hT / nT + 105 = 105.
    TextLayout l = TextLayout::layout(*title, "Notice", wrapAt(475.f, TextLayout::HAlign::CENTER));
    // Fatal, because the sum below divides by this count.
    ASSERT_EQ(l.getNumLines(), 1);
    EXPECT_FLOAT_EQ(l.getContentSize().width, 475.f);
    EXPECT_FLOAT_EQ(l.getContentSize().height, title->getLineHeight());
    const float hT = l.getContentSize().height;
    // With one line hT - hT / 1 is 0, so the font's line height drops out and 44 + 61 = 105
    // remains. With two lines exactly one line height would be added.
    EXPECT_FLOAT_EQ(hT - hT / l.getNumLines() + 44 + 61, 105.f);

    // A long title wraps; each extra line adds one line height.
    l = TextLayout::layout(*title, "Download the new puzzle packages now", wrapAt(475.f));
    EXPECT_GE(l.getNumLines(), 2);
    EXPECT_FLOAT_EQ(l.getContentSize().height, l.getNumLines() * title->getLineHeight());
    for (float w : l.getLineWidths()) EXPECT_LE(w, 475.f);

    // A body text that fits is one 30-pt line: 111-high body panel.
    const auto body = Font::get(GetParam(), 30.f);
    l = TextLayout::layout(*body, "Saved.", wrapAt(475.f));
    const float h = l.getContentSize().height;
    ASSERT_EQ(l.getNumLines(), 1);
    // The same cancelling leaves 30 + 81 = 111 for any font.
    EXPECT_FLOAT_EQ(h - h / l.getNumLines() + 30 + 81, 111.f);
}

TEST_P(TextLayoutFreeType, WrapsEveryScriptWithinTheWidth) {
    const auto font = Font::get(GetParam(), 30.f);
    const std::string ko = "퍼즐을 초기화하시겠습니까? 지금까지의 진행 상황이 모두 사라집니다.";
    TextLayout l = TextLayout::layout(*font, ko, wrapAt(475.f));
    ASSERT_GE(l.getNumLines(), 2);
    // Korean lines start only after a blank.
    const auto& letters = l.getLetters();
    for (size_t i = 1; i < letters.size(); ++i) {
        // A blank stays on the line it ends, so wherever the line number changes, the letter
        // before must be a blank. A break inside a word would show up here.
        if (letters[i].line != letters[i - 1].line) {
            EXPECT_EQ(letters[i - 1].code, U' ') << i;
        }
    }
    for (float w : l.getLineWidths()) EXPECT_LE(w, 475.f);

    const std::string ja = "パズルをリセットしますか？これまでの進行状況はすべて失われます。";
    l = TextLayout::layout(*font, ja, wrapAt(475.f));
    ASSERT_GE(l.getNumLines(), 2);
    const auto& widths = l.getLineWidths();
    for (size_t i = 0; i < widths.size(); ++i) {
        EXPECT_LE(widths[i], 475.f);
        // Kanji and kana fill every line but the last.
        if (i + 1 < widths.size()) {
            // A line may stop short by up to two 30-wide characters: one that did not fit, and one
            // more moved down with a mark that must not start a line.
            EXPECT_GT(widths[i], 475.f - 2 * 30.f);
        }
    }
}

TEST_P(TextLayoutFreeType, LettersAdvanceAlongTheLine) {
    const auto font = Font::get(GetParam(), 30.f);
    const TextLayout l = TextLayout::layout(*font, "AB", TextLayout::Params());
    const auto& a = l.getLetters()[0];
    const auto& b = l.getLetters()[1];
    const auto& ga = font->getGlyph(U'A');
    EXPECT_TRUE(a.visible);
    // The pen starts at 0, so the first quad is offset only by the glyph's own bearing.
    EXPECT_FLOAT_EQ(a.center.x, ga.bearingX + ga.width / 2.f);
    // Taking off half the width and the bearing recovers the pen position of "B", which must equal
    // the advance of "A" with no kerning in between.
    EXPECT_FLOAT_EQ(b.center.x - b.size.width / 2.f - font->getGlyph(U'B').bearingX, ga.advance);
    // Quads stay inside the line box.
    EXPECT_GT(a.center.y - a.size.height / 2.f, -1.f);
    // One unit of slack at either edge leaves room for rounding in the font's measures.
    EXPECT_LT(a.center.y + a.size.height / 2.f, l.getContentSize().height + 1.f);
    engine::GlyphBitmap bm;
    ASSERT_TRUE(font->renderGlyph(U'A', bm));
    // The bitmap has to match the glyph's measures, since the layout sizes its quads from those.
    EXPECT_EQ(bm.width, static_cast<int>(ga.width));
    EXPECT_EQ(bm.height, static_cast<int>(ga.height));
    // A blank has nothing to draw, so false is the normal answer here and not an error.
    EXPECT_FALSE(font->renderGlyph(U' ', bm));
}

// Each font runs all the parameterised tests; a failing test's name ends in the font's position in
// this list, starting from 0.
INSTANTIATE_TEST_SUITE_P(DebianFonts, TextLayoutFreeType, ::testing::Values(kNanum, kNanumBold, kIpaex));
