// Popup block layout with the real fonts and sprite sheet: panel sizes from the laid-out lines,
// the button rows and the vertical centring.
#include <gtest/gtest.h>

#include <string>

#include "Classes/MyResources.h"
#include "Classes/Popup.h"
#include "engine/Font.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/Harness.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

// Fixture for tests that build a popup and read its node tree at once, before the show animation
// has run. The helpers split the content node into its pieces, and expected values are worked out
// from font line heights or sprite sizes where these are not fixed numbers.
class PopupLayout : public ::testing::Test {
protected:
    // Called for its side effect, so the result is dropped. The members below are already
    // constructed when this runs.
    void SetUp() override { MyResources::getInstance(); }

    // The block pieces in the order init adds them.
    static std::vector<Node*> pieces(Popup* p) { return p->getContent()->getChildren(); }
    // Relies on the menu being the last piece added. Gives null if the last piece is of another
    // type, and needs at least one piece.
    static Menu* menuOf(Popup* p) { return dynamic_cast<Menu*>(pieces(p).back()); }
    // Looks at direct children and returns the first label, or null if the panel has none.
    static Label* labelIn(Node* panel) {
        for (Node* c : panel->getChildren())
            if (auto* l = dynamic_cast<Label*>(c)) return l;
        return nullptr;
    }
    // A body text that lays out in exactly `lines` lines at 30 pt, 475 wide.
    static std::string textOfLines(int lines) {
        // Grows the text a word at a time and stops at the first length that reaches the count. It
        // needs the real font: a fallback label reports 0 lines, so the loop would never end.
        std::string text = "Word";
        for (;;) {
            Label* l = Label::createWithTTF(MyResources::getInstance()->getFont(30), text,
                                            Label::HAlign::CENTER, Size(475, 0));
            if (l->getStringNumLines() >= lines) return text;
            text += " word";
        }
    }

    // Declared before the harness, so it is created first and destroyed last.
    testing_support::TempDir dir;
    test::Harness harness;  // 720 x 1280
};

TEST_F(PopupLayout, OneLineTextPopupWithOkOnly) {
    Popup* p = Popup::createWithText("Saved.", "Note", PopupButtons::OK);
    ASSERT_NE(p, nullptr);
    std::vector<Node*> parts = pieces(p);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0]->getContentSize(), Size(535, 105));
    EXPECT_EQ(parts[1]->getContentSize(), Size(535, 111));
    EXPECT_FLOAT_EQ(parts[0]->getPositionX(), 360.f);
    // The block is 105 (title) + 111 (body) + 85 (button row) = 301 high and centred on y = 640,
    // so its top is 790.5. The title centre is 790.5 - 52.5 = 738, the body centre 790.5 - 105 -
    // 55.5 = 630, and the menu lies 50 under the body: 790.5 - 216 - 50 = 524.5.
    EXPECT_FLOAT_EQ(parts[0]->getPositionY(), 738.f);
    EXPECT_FLOAT_EQ(parts[1]->getPositionX(), 360.f);
    EXPECT_FLOAT_EQ(parts[1]->getPositionY(), 630.f);
    Menu* menu = menuOf(p);
    ASSERT_NE(menu, nullptr);
    EXPECT_FLOAT_EQ(menu->getPositionX(), 360.f);
    EXPECT_FLOAT_EQ(menu->getPositionY(), 524.5f);
    ASSERT_EQ(menu->getChildrenCount(), 1u);
    // Item positions are relative to the menu, which is itself at x = 360, so 0 is the middle of
    // the screen.
    EXPECT_EQ(menu->getChildren()[0]->getPosition(), Vec2(0, 0));
    EXPECT_EQ(menu->getChildren()[0]->getContentSize(), Size(182, 70));

    // The title label sits at (267, tH / 2) of its panel, the body label at the panel's centre.
    Label* title = labelIn(parts[0]);
    Label* body = labelIn(parts[1]);
    ASSERT_NE(title, nullptr);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(title->getPosition(), Vec2(267.f, 52.5f));
    EXPECT_EQ(body->getPosition(), Vec2(267.5f, 55.5f));
    EXPECT_EQ(title->getTTFConfig().fontSize, 44.f);
    EXPECT_EQ(title->getTTFConfig().fontFilePath, "fonts/GodoM.ttf");
    EXPECT_EQ(body->getTTFConfig().fontSize, 30.f);
    EXPECT_EQ(body->getContentSize().width, 475.f);
    EXPECT_EQ(body->getTextColor(), Color4B(65, 91, 114, 255));
    EXPECT_EQ(title->getTextColor(), Color4B(255, 255, 255, 255));
    // Grown by the show animation.
    EXPECT_EQ(p->getContent()->getScale(), 0.f);
}

TEST_F(PopupLayout, ThreeLineBodyAddsTwoLineHeights) {
    const std::string text = textOfLines(3);
    Popup* p = Popup::createWithText(text, "Title", PopupButtons::OK_CANCEL);
    ASSERT_NE(p, nullptr);
    std::vector<Node*> parts = pieces(p);
    Label* body = labelIn(parts[1]);
    ASSERT_EQ(body->getStringNumLines(), 3);
    const float h = body->getContentSize().height;
    const float line = Font::get("fonts/GodoM.ttf", 30)->getLineHeight();
    EXPECT_FLOAT_EQ(h, 3 * line);
    // The 111 already covers the first line, so one line height is taken off the label height
    // before adding it. For three lines that leaves 2 * line + 111.
    const float cH = h - h / 3 + 111;
    EXPECT_FLOAT_EQ(parts[1]->getContentSize().height, cH);
    EXPECT_FLOAT_EQ(parts[1]->getContentSize().height, 2 * line + 111);
    // 85 is the height reserved for the button row and 640 is half the 1280 screen height. The
    // pieces are then placed downwards from this top edge.
    const float top = (105 + cH + 85) / 2 + 640;
    EXPECT_FLOAT_EQ(parts[0]->getPositionY(), top - 52.5f);
    EXPECT_FLOAT_EQ(parts[1]->getPositionY(), top - 105 - cH / 2);
    EXPECT_FLOAT_EQ(menuOf(p)->getPositionY(), top - 105 - cH - 50);
    // Cancel left, OK right.
    Menu* menu = menuOf(p);
    ASSERT_EQ(menu->getChildrenCount(), 2u);
    // Child order is not screen order: OK is child 0 but stands on the right. With 182 wide
    // buttons and a gap of 34, each centre is (182 + 34) / 2 = 108 from the middle.
    EXPECT_EQ(menu->getChildren()[0]->getPosition(), Vec2(108, 0));   // OK first
    EXPECT_EQ(menu->getChildren()[1]->getPosition(), Vec2(-108, 0));  // Cancel
}

TEST_F(PopupLayout, TwoLineTitleGrowsTheTitlePanel) {
    std::string title = "Title";
    while (Label::createWithTTF(MyResources::getInstance()->getFont(44), title, Label::HAlign::CENTER,
                                Size(475, 0))
               ->getStringNumLines() < 2)
        title += " title";
    Popup* p = Popup::createWithText("x", title, PopupButtons::OK);
    std::vector<Node*> parts = pieces(p);
    const float line = Font::get("fonts/GodoM.ttf", 44)->getLineHeight();
    // Same rule as for the body, with 105 as the one-line height: a two-line label adds one more
    // line height.
    EXPECT_FLOAT_EQ(parts[0]->getContentSize().height, line + 105);
    EXPECT_EQ(labelIn(parts[0])->getPosition(), Vec2(267, (line + 105) / 2));
}

TEST_F(PopupLayout, ImagePopupIsTheImageAndTheButtons) {
    Popup* p = Popup::createWithImage("ani_rabbit.png", PopupButtons::OK);
    ASSERT_NE(p, nullptr);
    // Measured from the sprite sheet, so the expectations follow the art if its size changes.
    const Size img = Sprite::createWithSpriteFrameName("ani_rabbit.png")->getContentSize();
    std::vector<Node*> parts = pieces(p);
    ASSERT_EQ(parts.size(), 2u);  // no title panel
    EXPECT_EQ(parts[0]->getContentSize(), img);
    // Without a title panel, only the image height and the 85 button row count towards the centred
    // block.
    const float top = (img.height + 85) / 2 + 640;
    EXPECT_FLOAT_EQ(parts[0]->getPositionY(), top - img.height / 2);
    EXPECT_FLOAT_EQ(menuOf(p)->getPositionY(), top - img.height - 50);
    Node* image = parts[0]->getChildren().at(0);
    EXPECT_EQ(image->getPosition(), Vec2(img.width / 2, img.height / 2));
}

TEST_F(PopupLayout, ImageAndTextStacksTheImageOverTheText) {
    Popup* p = Popup::createWithImageAndText("ani_rabbit.png", "One line", "Title", PopupButtons::OK);
    ASSERT_NE(p, nullptr);
    const float hI = Sprite::createWithSpriteFrameName("ani_rabbit.png")->getContentSize().height;
    std::vector<Node*> parts = pieces(p);
    ASSERT_EQ(parts.size(), 3u);
    // A one-line body panel (111) plus the image and a margin of 40 above it.
    const float cH = 111 + hI + 40;
    EXPECT_FLOAT_EQ(parts[1]->getContentSize().height, cH);
    Label* text = labelIn(parts[1]);
    EXPECT_EQ(text->getContentSize().width, 470.f);
    // The text is centred in what remains under the image and its margin. Here that is 111 high,
    // so the text is at y = 55.5, as in a popup without an image.
    EXPECT_EQ(text->getPosition(), Vec2(267.5f, (cH - hI - 40) / 2));
    Node* image = parts[1]->getChildren().at(0);
    EXPECT_EQ(image->getPosition(), Vec2(267.5f, cH - hI / 2 - 40));
}

TEST_F(PopupLayout, ImagePopupWithAMissingFrameIsNotMade) {
    testing_support::CapturedLog log;
    // Both image factories return null when the frame is unknown, so callers have to check the
    // result.
    EXPECT_EQ(Popup::createWithImage("no_such_frame.png", PopupButtons::OK), nullptr);
    EXPECT_EQ(Popup::createWithImageAndText("no_such_frame.png", "t", "t", PopupButtons::OK), nullptr);
}

// One width for the extra item and the resulting centres, relative to the menu. The OK button
// stays 182 wide.
struct ExtraCase {
    float extraWidth;
    float extraX;
    float okX;
};

TEST_F(PopupLayout, ExtraItemAndOkAreCentredAsAPair) {
    const ExtraCase cases[] = {
        {182, -108, 108},  // like Cancel and OK
        {100, -108, 67},   // f = (100 + 216) / 2 = 158: extra at -(158 - 50), OK at 158 - 91
        {300, -108, 167},  // f = 258: extra at -(258 - 150), OK at 258 - 91
    };
    for (const ExtraCase& c : cases) {
        SCOPED_TRACE(c.extraWidth);
        // Deriving from Popup lets make set its fields directly. They have to be set before init,
        // which builds the menu from them.
        struct WithExtra : Popup {
            static WithExtra* make(MenuItem* extra) {
                auto* p = new WithExtra();
                p->_contentKind = PopupContentKind::TEXT;
                p->_buttons = PopupButtons::OK_EXTRA;
                p->_extraButton = extra;
                p->init();
                p->autorelease();
                return p;
            }
        };
        Node* face = LayerColor::create(Color4B(1, 2, 3, 255), c.extraWidth, 70);
        face->setIgnoreAnchorPointForPosition(false);
        MenuItemSprite* extra = MenuItemSprite::create(face, nullptr, nullptr);
        Popup* p = WithExtra::make(extra);
        Menu* menu = menuOf(p);
        ASSERT_EQ(menu->getChildrenCount(), 2u);
        EXPECT_EQ(menu->getChildren()[1], extra);
        // f is half the width of the whole pair: (extra + 34 + 182) / 2. The extra's centre is f -
        // extra / 2 = 108 left of the middle for any width, so a wider extra moves only OK.
        EXPECT_FLOAT_EQ(extra->getPositionX(), c.extraX);
        EXPECT_FLOAT_EQ(menu->getChildren()[0]->getPositionX(), c.okX);
        // The gap between them is 34.
        EXPECT_FLOAT_EQ(
            (menu->getChildren()[0]->getPositionX() - 91) - (extra->getPositionX() + c.extraWidth / 2), 34.f);
    }
}

// With no extra item set, the OK_EXTRA row falls back to a single centred OK instead of leaving a
// space.
TEST_F(PopupLayout, OkExtraWithoutAnExtraItemIsOk) {
    Popup* p = Popup::createWithText("x", "y", PopupButtons::OK_EXTRA);
    ASSERT_NE(p, nullptr);
    Menu* menu = menuOf(p);
    ASSERT_EQ(menu->getChildrenCount(), 1u);
    EXPECT_EQ(menu->getChildren()[0]->getPosition(), Vec2(0, 0));
}

TEST_F(PopupLayout, NodePopupTakesTheNodeHeightOrAnEmptyPanel) {
    Node* node = Node::create();
    node->setContentSize(Size(400, 250));
    node->setPosition(20, 30);
    Popup* p = Popup::create(node, PopupButtons::OK);
    std::vector<Node*> parts = pieces(p);
    // The panel takes its height from the node with no margin added, while the width stays 535.
    // The node keeps the position it was given, now inside the panel.
    EXPECT_EQ(parts[1]->getContentSize(), Size(535, 250));
    EXPECT_EQ(node->getParent(), parts[1]);
    EXPECT_EQ(node->getPosition(), Vec2(20, 30));

    Popup* empty = Popup::create(nullptr, PopupButtons::OK);
    std::vector<Node*> emptyParts = pieces(empty);
    // A null node is accepted and gives a childless panel with a default height of 430.
    EXPECT_EQ(emptyParts[1]->getContentSize(), Size(535, 430));
    EXPECT_EQ(emptyParts[1]->getChildrenCount(), 0u);
}

TEST_F(PopupLayout, FallbackFontEstimatesLinesFromTheHeight) {
    // No font file: the labels report no line count; the panel heights still come out as for
    // the estimated lines (no division by zero).
    Font::clearCache();
    // The cache is cleared first so that a font loaded earlier is not reused in place of the
    // fallback.
    Font::setForceFallback(true);
    Popup* p = Popup::createWithText("Saved.", "Note", PopupButtons::OK);
    // Restored before the first ASSERT, since a failing ASSERT leaves the test at once and would
    // keep the fallback on for later tests.
    Font::setForceFallback(false);
    Font::clearCache();
    ASSERT_NE(p, nullptr);
    std::vector<Node*> parts = pieces(p);
    Label* title = labelIn(parts[0]);
    Label* body = labelIn(parts[1]);
    ASSERT_EQ(title->getStringNumLines(), 0);
    ASSERT_EQ(body->getStringNumLines(), 0);
    auto expected = [](float h, float size, float margin) {
        // The line count is estimated as height over font size, rounded and at least 1. A 30 high
        // body at size 30 gives n = 1 and so 30 - 30 + 111 = 111, while a height that rounds to 0
        // lines still divides by 1.
        const int n = std::max(1, static_cast<int>(std::lround(h / size)));
        return h - h / n + margin;
    };
    EXPECT_FLOAT_EQ(parts[0]->getContentSize().height, expected(title->getContentSize().height, 44, 105));
    EXPECT_FLOAT_EQ(parts[1]->getContentSize().height, expected(body->getContentSize().height, 30, 111));
    EXPECT_GT(parts[0]->getContentSize().height, 0.f);
}

}  // namespace
