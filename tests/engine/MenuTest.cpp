// Menu items under real touches: a tap activates, a drag off the item does not, hidden and
// disabled items take nothing, and the menu swallows what it claims.
#include <gtest/gtest.h>

#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Scene.h"
#include "tests/support/Harness.h"

using namespace engine;

namespace {

// Runs a single 100 by 50 item inside a menu, with a touch listener on the layer beneath it.
// activated counts callbacks from the item, and belowBegan counts the touches that the menu let
// through, so the two together show who took a touch.
class MenuTouches : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::create();
        Layer* layer = Layer::create();
        scene->addChild(layer);
        auto* below = EventListenerTouchOneByOne::create();
        below->onTouchBegan = [this](Touch*, Event*) {
            ++belowBegan;
            return true;
        };
        // The listener is tied to the layer and the menu is that layer's child at z 1, so the menu
        // is asked first. Since this listener claims whatever reaches it, belowBegan stays 0 only
        // while the menu swallows the touch.
        layer->getEventDispatcher()->addEventListenerWithSceneGraphPriority(below, layer);
        Node* face = LayerColor::create(Color4B(1, 1, 1, 255), 100, 50);
        Node* pressed = LayerColor::create(Color4B(2, 2, 2, 255), 100, 50);
        item = MenuItemSprite::create(face, pressed, [this](Ref*) { ++activated; });
        item->setPosition(200, 300);  // centre: covers (150..250, 275..325)
        Menu* menu = Menu::create(item);
        layer->addChild(menu, 1);
        ASSERT_TRUE(harness.runScene(scene));
    }
    test::Harness harness;
    Scene* scene = nullptr;
    MenuItemSprite* item = nullptr;
    int activated = 0;
    int belowBegan = 0;
};

TEST_F(MenuTouches, TapActivatesAndIsSwallowed) {
    EXPECT_EQ(item->rect().origin, Vec2(150, 275));
    // Lies 10 right of and 5 above the bottom-left corner, so it hits only if the item is centred
    // on its position.
    harness.touchDown(0, Vec2(160, 280));
    harness.step();
    EXPECT_TRUE(item->isSelected());
    EXPECT_FALSE(item->getNormalImage()->isVisible());
    EXPECT_TRUE(item->getSelectedImage()->isVisible());
    harness.touchUp(0, Vec2(160, 280));
    harness.step();
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(activated, 1);
    EXPECT_EQ(belowBegan, 0);
}

TEST_F(MenuTouches, DragOffTheItemDoesNotActivate) {
    harness.touchDown(0, Vec2(200, 300));
    harness.step();
    // The item's right edge is at 250, so x = 400 is well outside.
    harness.touchMove(0, Vec2(400, 300));
    harness.step();
    EXPECT_FALSE(item->isSelected());
    harness.touchUp(0, Vec2(400, 300));
    harness.step();
    EXPECT_EQ(activated, 0);
}

// The release decides, not the last move: a touch that ends off the item runs nothing.
TEST_F(MenuTouches, ReleasedOffTheItemWithoutAMoveDoesNotActivate) {
    harness.touchDown(0, Vec2(200, 300));
    harness.step();
    EXPECT_TRUE(item->isSelected());
    harness.touchUp(0, Vec2(400, 300));
    harness.step();
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(activated, 0);
}

TEST_F(MenuTouches, HiddenOrDisabledItemsTakeNothing) {
    item->setEnabled(false);
    // A disabled item claims nothing, so this tap falls through and belowBegan becomes 1.
    harness.tap(Vec2(200, 300));
    item->setEnabled(true);
    // Hides the menu, not the item: a hidden parent must also keep the enabled item from being
    // hit. The tap raises belowBegan to 2.
    item->getParent()->setVisible(false);
    harness.tap(Vec2(200, 300));
    EXPECT_EQ(activated, 0);
    EXPECT_EQ(belowBegan, 2);
    item->getParent()->setVisible(true);
    harness.tap(Vec2(260, 300));  // beside it
    EXPECT_EQ(activated, 0);
    EXPECT_EQ(belowBegan, 3);
}

TEST_F(MenuTouches, CancelledTouchUnselects) {
    harness.touchDown(0, Vec2(200, 300));
    harness.step();
    harness.touchCancel(0);
    // Checked before the next step, so the item must already be unselected when touchCancel
    // returns. The step after it gives a late activation the chance to show.
    EXPECT_FALSE(item->isSelected());
    harness.step();
    EXPECT_EQ(activated, 0);
}

}  // namespace
