#pragma once

#include "engine/MenuItem.h"

// A sprite menu item that reports its press and its release, for game-pad buttons that act
// while held. The menu selects an item when a touch lands on it, unselects it when the touch
// leaves or lifts, and selects it again when the touch comes back.
class MyMenuItemSprite : public engine::MenuItemSprite {
public:
    static MyMenuItemSprite* create(engine::Node* normal, engine::Node* selected, Callback onSelected,
                                    Callback onUnselected);

    ~MyMenuItemSprite() override;

    void selected() override;
    void unselected() override;

    virtual bool init(engine::Node* normal, engine::Node* selected, Callback onSelected,
                      Callback onUnselected);
    using engine::MenuItemSprite::init;

private:
    Callback _onSelected;
    Callback _onUnselected;
};
