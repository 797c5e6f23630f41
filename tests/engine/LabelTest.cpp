// The TrueType label over the real fonts of the asset root, and over the headless metrics where
// exact numbers matter.
#include <gtest/gtest.h>

#include <string>

#include "engine/Font.h"
#include "engine/FontAtlas.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/base/Ref.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

// Labels and their sprites come from create functions and are autoreleased, so a test can use
// plain pointers until TearDown clears the pool.
class LabelTest : public ::testing::Test {
protected:
    // No director drains the pool here.
    void TearDown() override { AutoreleasePool::getInstance()->clear(); }
    testing_support::TempDir dir;
};

// Headless metrics at size 10: letters 5 wide, digits 5.5, blanks 2.5, wide characters 10,
// lines 12 high.
class LabelHeadless : public LabelTest {
protected:
    // The metrics are a static setting of Font, so while they are in force fonts take their sizes
    // from simple numbers instead of a font file. That is what lets these tests compare exact
    // positions.
    void SetUp() override {
        HeadlessFontMetrics m;
        Font::setHeadlessMetrics(&m);
    }
    void TearDown() override {
        // The base class goes first so that labels are released while the headless metrics are
        // still in force; then the setting is cleared for the tests that use real fonts.
        LabelTest::TearDown();
        Font::setHeadlessMetrics(nullptr);
    }
    TTFConfig config{"fonts/GodoM.ttf", 10.f};
};

TEST_F(LabelHeadless, LineCountsAtAWidth) {
    struct Case {
        const char* text;
        float width;
        int lines;
    } cases[] = {
        {"ab cd", 0.f, 1},
        {"ab cd", 15.f, 2},
        {"ab cd ef", 30.f, 2},
        {"ab\ncd", 0.f, 2},
        {"ab\n\ncd", 0.f, 3},
        {"", 0.f, 0},
        {"abcdefgh", 20.f, 2},    // a word longer than the line
                                  // breaks inside
        {"あいうえお", 25.f, 3},  // CJK breaks between any two characters
        {"가나 다라", 25.f, 2},   // Hangul breaks at blanks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Label* label = Label::createWithTTF(config, c.text, Label::HAlign::LEFT, static_cast<int>(c.width));
        ASSERT_NE(nullptr, label);
        EXPECT_EQ(c.lines, label->getStringNumLines());
        if (c.width > 0) {
            EXPECT_LE(label->getContentSize().width, c.width);
        }
    }
}

TEST_F(LabelHeadless, LettersSitAtTheirGlyphCentresAndBlanksHaveNone) {
    Label* label = Label::createWithTTF(config, "ab c\nd", Label::HAlign::LEFT, 0);
    ASSERT_NE(nullptr, label);
    // Blanks and the newline count towards the length, so letter indices are string indices and d
    // is at 5, not at 3.
    ASSERT_EQ(6, label->getStringLength());
    EXPECT_EQ(nullptr, label->getLetter(2));  // blank
    EXPECT_EQ(nullptr, label->getLetter(4));  // newline
    // Indices just past the end and below zero give null as well.
    EXPECT_EQ(nullptr, label->getLetter(6));
    EXPECT_EQ(nullptr, label->getLetter(-1));

    Sprite* a = label->getLetter(0);
    Sprite* b = label->getLetter(1);
    Sprite* c = label->getLetter(3);
    Sprite* d = label->getLetter(5);
    ASSERT_TRUE(a && b && c && d);
    EXPECT_EQ(label, a->getParent());
    // Neighbouring letters are 5 apart, and the blank between b and c adds its 2.5. Since d starts
    // the second line, it shares the x of a and lies 12 lower, with y pointing up. The first line
    // is the widest: 5 + 5 + 2.5 + 5 = 17.5.
    EXPECT_FLOAT_EQ(5.f, b->getPosition().x - a->getPosition().x);
    EXPECT_FLOAT_EQ(7.5f, c->getPosition().x - b->getPosition().x);
    EXPECT_FLOAT_EQ(a->getPosition().y, c->getPosition().y);
    EXPECT_FLOAT_EQ(12.f, a->getPosition().y - d->getPosition().y);
    EXPECT_FLOAT_EQ(a->getPosition().x, d->getPosition().x);
    EXPECT_EQ(Size(17.5f, 24.f), label->getContentSize());
}

TEST_F(LabelHeadless, DimensionsAndAlignmentMoveTheLetters) {
    Label* label = Label::createWithTTF(config, "ab", Label::HAlign::LEFT, 0);
    ASSERT_NE(nullptr, label);
    const float left = label->getLetter(0)->getPosition().x;
    label->setDimensions(100.f, 0.f);
    // A height of 0 leaves the height to the text, one line of 12, while the width is fixed at
    // 100.
    EXPECT_EQ(Size(100.f, 12.f), label->getContentSize());
    EXPECT_FLOAT_EQ(left, label->getLetter(0)->getPosition().x);

    label->setHorizontalAlignment(Label::HAlign::RIGHT);
    // The text is 10 wide in a box of 100, leaving 90 free: right alignment shifts by all of it,
    // centring by half, 45.
    EXPECT_FLOAT_EQ(left + 90.f, label->getLetter(0)->getPosition().x);
    label->setHorizontalAlignment(Label::HAlign::CENTER);
    EXPECT_FLOAT_EQ(left + 45.f, label->getLetter(0)->getPosition().x);

    // A fixed box: the line sits at the top, the centre or the bottom.
    label->setDimensions(100.f, 60.f);
    label->setVerticalAlignment(Label::VAlign::TOP);
    const float top = label->getLetter(0)->getPosition().y;
    label->setVerticalAlignment(Label::VAlign::CENTER);
    // One line of 12 in a box of 60 leaves 48, so the centre lies 24 below the top position and
    // the bottom 48 below it.
    EXPECT_FLOAT_EQ(top - 24.f, label->getLetter(0)->getPosition().y);
    label->setVerticalAlignment(Label::VAlign::BOTTOM);
    EXPECT_FLOAT_EQ(top - 48.f, label->getLetter(0)->getPosition().y);
    EXPECT_EQ(Size(100.f, 60.f), label->getContentSize());

    // The maximum line width wraps without fixing the width.
    label->setDimensions(0.f, 0.f);
    label->setString("ab cd");
    label->setMaxLineWidth(15.f);
    EXPECT_EQ(2, label->getStringNumLines());
    EXPECT_EQ(Size(10.f, 24.f), label->getContentSize());
}

TEST_F(LabelHeadless, ColourAndOpacityReachTheLetters) {
    Label* label = Label::createWithTTF(config, "ab", Label::HAlign::LEFT, 0);
    ASSERT_NE(nullptr, label);
    label->setTextColor(Color4B(255, 0, 128, 255));
    EXPECT_EQ(Color3B(255, 0, 128), label->getLetter(1)->getColor());
    EXPECT_EQ(255, label->getLetter(1)->getOpacity());

    label->setColor(Color3B(0, 255, 255));
    // Text colour and node colour multiply per channel: 255, 0, 128 with 0, 255, 255 gives 0, 0,
    // 128.
    EXPECT_EQ(Color3B(0, 0, 128), label->getLetter(0)->getColor());
    label->setOpacity(127);
    EXPECT_EQ(127, label->getLetter(0)->getOpacity());
    label->setTextColor(Color4B(255, 255, 255, 128));
    // Opacities multiply too and are rounded: 127 * 128 / 255 is about 63.7, which becomes 64;
    // truncation would give 63.
    EXPECT_EQ(64, label->getLetter(0)->getOpacity());

    // New letters take the colours too, and a letter may be recoloured on its own.
    label->setString("xyz");
    EXPECT_EQ(Color3B(0, 255, 255), label->getLetter(2)->getColor());
    label->getLetter(1)->setColor(Color3B(1, 2, 3));
    EXPECT_EQ(Color3B(1, 2, 3), label->getLetter(1)->getColor());
    EXPECT_EQ(Color3B(0, 255, 255), label->getLetter(0)->getColor());
    // Three children for three letters: the sprites of the previous string must not remain under
    // the label.
    EXPECT_EQ(3u, label->getChildren().size());
}

// A new text replaces every letter in one go: the old ones leave running and cleaned up, other
// children of the label stay.
TEST_F(LabelHeadless, ANewTextReplacesTheLettersAndKeepsOtherChildren) {
    Label* label = Label::createWithTTF(config, "abc");
    ASSERT_NE(nullptr, label);
    Node* badge = Node::create();
    label->addChild(badge);
    label->onEnter();
    Sprite* old = label->getLetter(1);
    ASSERT_NE(nullptr, old);
    old->retain();
    EXPECT_TRUE(old->isRunning());

    label->setString("de f");
    EXPECT_EQ(nullptr, old->getParent());
    EXPECT_FALSE(old->isRunning());
    old->release();
    EXPECT_EQ(label, badge->getParent());
    EXPECT_EQ(4u, label->getChildrenCount());  // d, e, f and the badge
    for (int i : {0, 1, 3}) {
        ASSERT_NE(nullptr, label->getLetter(i));
        EXPECT_EQ(label, label->getLetter(i)->getParent());
        EXPECT_TRUE(label->getLetter(i)->isRunning());
    }
    label->onExit();
}

TEST_F(LabelTest, AMissingFontFileGivesNoLineCount) {
    Label* label = Label::createWithTTF(TTFConfig("fonts/no_such_font.ttf", 20.f), "abc");
    // A font file that cannot be found still yields a label, with no lines, so callers need not
    // check for null on that account. An empty font path is the case that does return null.
    ASSERT_NE(nullptr, label);
    EXPECT_EQ(0, label->getStringNumLines());
    EXPECT_EQ(nullptr, Label::createWithTTF(TTFConfig("", 20.f), "abc"));
}

TEST_F(LabelTest, RealFontsWrapEveryScriptAndLettersHaveGlyphImages) {
    struct Case {
        const char* font;
        const char* text;
        float width;
    } cases[] = {
        {"fonts/GodoM.ttf", "The quick brown fox jumps over the lazy dog", 200.f},
        {"fonts/GodoM.ttf", "다람쥐 헌 쳇바퀴에 타고파 다람쥐 헌 쳇바퀴", 200.f},
        {"fonts/migu-1p-regular.ttf", "いろはにほへとちりぬるをわかよたれそつねならむ", 200.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The same text without a width is the control: it must stay on one line and exceed the
        // limit, or the wrapped label would prove nothing.
        Label* wide = Label::createWithTTF(TTFConfig(c.font, 30.f), c.text);
        Label* wrapped = Label::createWithTTF(TTFConfig(c.font, 30.f), c.text, Label::HAlign::LEFT,
                                              static_cast<int>(c.width));
        ASSERT_TRUE(wide && wrapped);
        EXPECT_EQ(1, wide->getStringNumLines());
        EXPECT_GT(wide->getContentSize().width, c.width);
        EXPECT_GE(wrapped->getStringNumLines(), 2);
        EXPECT_LE(wrapped->getContentSize().width, c.width);
        Sprite* first = wrapped->getLetter(0);
        ASSERT_NE(nullptr, first);
        // Unlike in the headless tests, a letter here must have a texture, because a real font
        // supplies glyph images.
        ASSERT_NE(nullptr, first->getTexture());
        EXPECT_GT(first->getContentSize().width, 0.f);
        // Every letter lies inside the content box.
        for (int i = 0; i < wrapped->getStringLength(); ++i) {
            Sprite* l = wrapped->getLetter(i);
            // Blanks have no sprite, so null is expected within the string.
            if (!l) continue;
            EXPECT_GE(l->getPosition().x, 0.f);
            EXPECT_LE(l->getPosition().x, wrapped->getContentSize().width);
            EXPECT_GE(l->getPosition().y, 0.f);
            EXPECT_LE(l->getPosition().y, wrapped->getContentSize().height);
        }
    }
}

TEST_F(LabelTest, LettersShareOnePageTextureAsTheAtlasGrows) {
    TTFConfig config("fonts/GodoM.ttf", 24.f);
    Label* first = Label::createWithTTF(config, "a");
    ASSERT_NE(nullptr, first);
    // Kept to compare by pointer: adding glyphs for the second label must extend this texture
    // rather than replace it, or the first label's letters would point at an outdated page.
    Texture2D* page = first->getLetter(0)->getTexture();
    Label* second = Label::createWithTTF(config, "xyz");
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(page, second->getLetter(0)->getTexture());
    EXPECT_EQ(page, second->getLetter(2)->getTexture());
    EXPECT_EQ(page, first->getLetter(0)->getTexture());
    EXPECT_TRUE(page->getPixels().empty());  // the atlas's coverage is the only copy
}

// A screen's labels come in a handful of sizes and two fonts, each with few letters: they pack
// into one page (one texture, one page of coverage) instead of a page per font and size.
TEST_F(LabelTest, FontsAndSizesShareTheirPages) {
    FontAtlas::clearCache();
    Label* small = Label::createWithTTF(TTFConfig("fonts/GodoM.ttf", 24.f), "Play");
    Label* large = Label::createWithTTF(TTFConfig("fonts/GodoM.ttf", 40.f), "Play");
    Label* bold = Label::createWithTTF(TTFConfig("fonts/GodoB.ttf", 30.f), "12:34");
    ASSERT_TRUE(small && large && bold);
    Texture2D* page = small->getLetter(0)->getTexture();
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(page, large->getLetter(0)->getTexture());
    EXPECT_EQ(page, bold->getLetter(0)->getTexture());
    // Same letter, different sizes: different glyphs on the one page.
    EXPECT_NE(small->getLetter(0)->getTextureRect().size.height,
              large->getLetter(0)->getTextureRect().size.height);
    EXPECT_EQ(FontAtlas::get(Font::get("fonts/GodoM.ttf", 24.f))->getPageCount(), 1);
}

}  // namespace
}  // namespace engine
