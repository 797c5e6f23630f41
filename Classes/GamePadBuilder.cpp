/*
 * Builds the input parts of the pad: the arrow pad with its touch listener, the frame buttons, the
 * keyboard listener and the delay and click calls for a pad handler. One PadTouch record is shared
 * by the arrow pad's listener closures and the returned release function, so they agree on which
 * finger and which direction are held. Touch-down and movement both go through
 * padTouchMovedLambda, while lifting, cancelling and forced release go through
 * padTouchCancelledLambda. Callers place the returned nodes themselves and must be ready for a
 * null button.
 */
#include "Classes/GamePadBuilder.h"

#include "Classes/MyMenuItemSprite.h"
#include "Classes/MyResources.h"
#include "Classes/logic/PadInput.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"

using namespace engine;

namespace {

using Dir = PadInput::ArrowDir;

// What the arrow pad's handlers share: the held touch, the held direction and the looks.
struct PadTouch {
    // Null while no finger owns the pad; while it is set, further fingers are turned away.
    Touch* touch = nullptr;
    Dir held = Dir::NONE;
    Sprite* pressed[5] = {};
    GamePadBuilder::OnArrow onArrow;
};

// The point is tested in the pad's own coordinates, so its scale is already undone: at 0.8, a
// touch 160 points from the left edge counts as x 200 of 340.
bool onPad(Node* dpad, Touch* touch) {
    const Vec2 p = dpad->convertToNodeSpace(touch->getLocation());
    return Rect(0, 0, GamePadBuilder::kArrowPadWidth, GamePadBuilder::kArrowPadHeight).containsPoint(p);
}

void show(PadTouch& pad, Dir dir, bool on) {
    // An entry is null for a look whose frame did not load, and the direction then simply has no
    // picture.
    if (Sprite* look = pad.pressed[static_cast<int>(dir)]) look->setVisible(on);
}

// The old direction is released before the new one is pressed, so sliding from UP to RIGHT reports
// (UP, false) and then (RIGHT, true). A move within the same direction reports nothing.
void padTouchMovedLambda(PadTouch& pad, Touch* touch, Node* dpad) {
    if (touch != pad.touch) return;
    // Off the pad the held direction keeps going.
    if (!onPad(dpad, touch)) return;
    const Dir dir = PadInput::directionAt(dpad->convertToNodeSpace(touch->getLocation()));
    if (dir == pad.held) return;
    if (pad.held != Dir::NONE) {
        pad.onArrow(pad.held, false);
        show(pad, pad.held, false);
    }
    if (dir != Dir::NONE) {
        pad.onArrow(dir, true);
        show(pad, dir, true);
    }
    pad.held = dir;
}

// Clearing the touch makes later moves of the same finger fail the owner check, so after a forced
// release that finger does nothing until it is put down again.
void padTouchCancelledLambda(PadTouch& pad) {
    pad.touch = nullptr;
    if (pad.held != Dir::NONE) {
        pad.onArrow(pad.held, false);
        show(pad, pad.held, false);
    }
    // A stale direction must not be released twice.
    pad.held = Dir::NONE;
}

}  // namespace

GamePadBuilder::ArrowPad GamePadBuilder::arrowPad(float keypadScale, OnArrow onArrow) {
    ArrowPad out;
    Layer* panel = Layer::create();
    panel->setContentSize(Size(720, 327));

    Layer* dpad = Layer::create();
    dpad->setContentSize(Size(kArrowPadWidth, kArrowPadHeight));
    // The anchor has to count here, so that the pad is placed and scaled about its middle instead
    // of a corner.
    dpad->setIgnoreAnchorPointForPosition(false);
    dpad->setAnchorPoint(Vec2(0.5f, 0.5f));
    dpad->setPosition(Vec2(171, 163.5f));
    dpad->setScale(keypadScale);

    if (Sprite* arrows = Sprite::createWithSpriteFrameName("arrow.png")) {
        arrows->setPosition(Vec2(170, 163.5f));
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
            // A missing look is skipped without harm to input, because touches are measured on
            // dpad and not on the sprites.
            if (!look) continue;
            look->setPosition(l.at);
            look->setVisible(false);
            arrows->addChild(look);
            out.pressed[static_cast<int>(l.dir)] = look;
        }
        dpad->addChild(arrows);
    }

    // Each closure keeps the record alive, so out.release stays callable even after the listener
    // has gone.
    auto pad = std::make_shared<PadTouch>();
    for (int d = 0; d < 5; ++d) pad->pressed[d] = out.pressed[d];
    pad->onArrow = std::move(onArrow);
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [pad, dpad](Touch* touch, Event*) {
        if (pad->touch || !onPad(dpad, touch)) return false;
        pad->touch = touch;
        // Starting from NONE lets the move step below see a change, so a direction is pressed at
        // touch-down without waiting for a movement.
        pad->held = Dir::NONE;
        padTouchMovedLambda(*pad, touch, dpad);
        return true;
    };
    listener->onTouchMoved = [pad, dpad](Touch* touch, Event*) { padTouchMovedLambda(*pad, touch, dpad); };
    listener->onTouchEnded = [pad](Touch*, Event*) { padTouchCancelledLambda(*pad); };
    listener->onTouchCancelled = [pad](Touch*, Event*) { padTouchCancelledLambda(*pad); };
    dpad->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, dpad);

    panel->addChild(dpad);
    out.panel = panel;
    out.dpad = dpad;
    out.release = [pad] { padTouchCancelledLambda(*pad); };
    return out;
}

// Both frames are fetched before the item is made, so the caller gets a complete button or null
// and must check before putting it in a menu.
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

void GamePadBuilder::addKeyListener(Node* target, std::function<void(int)> pressed,
                                    std::function<void(int)> released) {
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [pressed = std::move(pressed)](EventKeyboard::KeyCode code, Event*) {
        pressed(static_cast<int>(code));
    };
    keys->onKeyReleased = [released = std::move(released)](EventKeyboard::KeyCode code, Event*) {
        released(static_cast<int>(code));
    };
    target->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, target);
}

PadControl::Calls GamePadBuilder::padCalls(Node* screen) {
    PadControl::Calls calls;
    // The screen is captured as a plain pointer, so these calls must not outlive it.
    calls.schedule = [screen](float delay, std::function<void()> call) {
        screen->runAction(Sequence::create(DelayTime::create(delay), CallFunc::create(std::move(call))));
    };
    calls.click = [] { MyResources::getInstance()->playClickSound(); };
    return calls;
}
