/*
 * Forwards the menu's selected and unselected notifications to two stored callbacks, each after
 * the base class has done its own handling. An empty callback is skipped, so either one may be
 * left out.
 */
#include "Classes/MyMenuItemSprite.h"

#include "engine/base/Ref.h"

MyMenuItemSprite* MyMenuItemSprite::create(engine::Node* normal, engine::Node* selected, Callback onSelected,
                                           Callback onUnselected) {
    return engine::createWith<MyMenuItemSprite>(normal, selected, std::move(onSelected),
                                                std::move(onUnselected));
}

MyMenuItemSprite::~MyMenuItemSprite() = default;

bool MyMenuItemSprite::init(engine::Node* normal, engine::Node* selected, Callback onSelected,
                            Callback onUnselected) {
    _onSelected = std::move(onSelected);
    _onUnselected = std::move(onUnselected);
    // The hooks act; the activation does nothing.
    return engine::MenuItemSprite::init(normal, selected, nullptr, nullptr);
}

void MyMenuItemSprite::selected() {
    engine::MenuItemSprite::selected();
    // The item passes itself as the sender, so one callback can serve several buttons and tell
    // them apart.
    if (_onSelected) _onSelected(this);
}

void MyMenuItemSprite::unselected() {
    engine::MenuItemSprite::unselected();
    if (_onUnselected) _onUnselected(this);
}
