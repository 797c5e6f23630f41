#include "Classes/GamePadBuilder.h"

#include "Classes/MyMenuItemSprite.h"
#include "Classes/PadInput.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"

using namespace engine;

GamePadBuilder::ArrowPad GamePadBuilder::arrowPad(float keypadScale) {
    ArrowPad out;
    Layer* panel = Layer::create();
    panel->setContentSize(Size(720, 327));

    Layer* dpad = Layer::create();
    dpad->setContentSize(Size(kArrowPadWidth, kArrowPadHeight));
    dpad->setIgnoreAnchorPointForPosition(false);
    dpad->setAnchorPoint(Vec2(0.5f, 0.5f));
    dpad->setPosition(Vec2(171, 163.5f));
    dpad->setScale(keypadScale);

    if (Sprite* arrows = Sprite::createWithSpriteFrameName("arrow.png")) {
        arrows->setPosition(Vec2(170, 163.5f));
        using Dir = PadInput::ArrowDir;
        const struct {
            Dir dir;
            const char* frame;
            Vec2 at;
        } looks[] = {{Dir::UP, "arrow_up_pressed.png", Vec2(163, 240.5f)},
                     {Dir::RIGHT, "arrow_right_pressed.png", Vec2(239, 166.5f)},
                     {Dir::DOWN, "arrow_down_pressed.png", Vec2(163, 89.5f)},
                     {Dir::LEFT, "arrow_left_pressed.png", Vec2(88, 165.5f)}};
        for (const auto& l : looks) {
            Sprite* look = Sprite::createWithSpriteFrameName(l.frame);
            if (!look) continue;
            look->setPosition(l.at);
            look->setVisible(false);
            arrows->addChild(look);
            out.pressed[static_cast<int>(l.dir)] = look;
        }
        dpad->addChild(arrows);
    }
    panel->addChild(dpad);
    out.panel = panel;
    out.dpad = dpad;
    return out;
}

MenuItem* GamePadBuilder::holdButton(const char* frame, const char* pressedFrame, MenuItem::Callback onPress,
                                     MenuItem::Callback onRelease, const Vec2& at) {
    Sprite* normal = Sprite::createWithSpriteFrameName(frame);
    Sprite* selected = Sprite::createWithSpriteFrameName(pressedFrame);
    if (!normal || !selected) return nullptr;
    MyMenuItemSprite* item =
        MyMenuItemSprite::create(normal, selected, std::move(onPress), std::move(onRelease));
    if (!item) return nullptr;
    item->setScale(0.9f);
    item->setPosition(at);
    return item;
}

MenuItem* GamePadBuilder::button(const char* frame, const char* pressedFrame, MenuItem::Callback callback,
                                 const Vec2& at) {
    Sprite* normal = Sprite::createWithSpriteFrameName(frame);
    Sprite* selected = Sprite::createWithSpriteFrameName(pressedFrame);
    if (!normal || !selected) return nullptr;
    MenuItemSprite* item = MenuItemSprite::create(normal, selected, std::move(callback));
    if (!item) return nullptr;
    item->setPosition(at);
    return item;
}
