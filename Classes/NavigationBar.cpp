/*
 * Builds the bar across the top of a screen and adapts it to the screen's shape. The create
 * function lays out the buttons, title and plate and returns a plain struct of pointers; in a
 * complete build they all hang off the bar, so adding the bar attaches them together. Fitting is a
 * separate step, whose returned margin the caller needs for the rest of its layout.
 */
#include "Classes/NavigationBar.h"

#include <algorithm>

#include "Classes/MyResources.h"
#include "Classes/UIHelper.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"

using namespace engine;

namespace {

MenuItemSprite* spriteButton(const std::string& frame, NavigationBar::Callback callback) {
    // The frame name must end in a four-character extension: "button_back.png" gives
    // "button_back_pressed.png".
    const std::string pressed = frame.substr(0, frame.size() - 4) + "_pressed.png";
    Sprite* normal = Sprite::createWithSpriteFrameName(frame);
    Sprite* selected = Sprite::createWithSpriteFrameName(pressed);
    if (!normal || !selected) return nullptr;
    return MenuItemSprite::create(normal, selected, std::move(callback));
}

}  // namespace

NavigationBar NavigationBar::create(const std::string& title, Callback onBack, const std::string& rightFrame,
                                    Callback onRight) {
    NavigationBar nb;
    MyResources* res = MyResources::getInstance();
    const Size vs = Director::getInstance()->getVisibleSize();
    nb.bar = res->createScale9Sprite("navi_bar.png", Size(vs.width, 103));
    if (!nb.bar) return nb;
    nb.bar->setAnchorPoint(Vec2(0, 1));
    nb.bar->setPosition(Vec2(0, vs.height));

    Menu* menu = Menu::create();
    menu->setPosition(Vec2::kZero);
    nb.back = spriteButton("button_back.png", std::move(onBack));
    if (nb.back) {
        nb.back->setPosition(Vec2(50, 53));
        menu->addChild(nb.back);
    }
    if (!rightFrame.empty()) {
        nb.right = spriteButton(rightFrame, std::move(onRight));
        if (nb.right) {
            nb.right->setPosition(Vec2(vs.width - 50, 53));
            menu->addChild(nb.right);
        }
    }
    nb.bar->addChild(menu);

    nb.title = Label::createWithTTF(TTFConfig(res->getFontName(), 40), title, Label::HAlign::CENTER);
    if (!nb.title) return nb;
    // At a visible width of 640, a title 100 wide gives 290, raised to 400; one 400 wide gives
    // 590, cut to 448. The cap is applied last, so below a width of 592 the plate is narrower than
    // 400.
    const float plateWidth =
        std::min(std::max(nb.title->getContentSize().width + 190, 400.f), vs.width - 192);
    nb.plate = res->createScale9Sprite("text_back.png", Size(plateWidth, 80));
    if (!nb.plate) return nb;
    nb.plate->setPosition(Vec2(vs.width / 2, 53));
    // In the plate's own coordinates: half its width and half its height of 80.
    nb.title->setPosition(Vec2(plateWidth / 2, 40));
    nb.plate->addChild(nb.title);
    nb.bar->addChild(nb.plate);
    return nb;
}

float NavigationBar::fitToScreen(Node* screen) const {
    const ScreenStyle style = UIHelper::GetScreenStyle();
    if (style != ScreenStyle::NORMAL && bar) UIHelper::SetAnchor(bar, ScreenAnchor::TOP);
    if (style != ScreenStyle::NOTCHED || !screen) return 0.f;
    const Size vs = Director::getInstance()->getVisibleSize();
    const float margin = UIHelper::GetMarginIPhoneX();
    // The strip hangs from the top edge and is one unit taller than the returned margin.
    LayerColor* notch = LayerColor::create(Color4B(1, 175, 152, 255), vs.width, margin + 1);
    // A colour layer ignores its anchor unless told, which would hang the strip above the screen.
    notch->setIgnoreAnchorPointForPosition(false);
    notch->setAnchorPoint(Vec2(0, 1));
    notch->setPosition(Vec2(0, vs.height));
    screen->addChild(notch, 2);
    return margin;
}
