#pragma once

#include <functional>
#include <string>

namespace engine {
class Label;
class MenuItemSprite;
class Node;
class Ref;
class Scale9Sprite;
}  // namespace engine

// The bar across the top of a screen: the back button on the left, an optional button on the
// right, and the title on its plate in the middle. The plate's width follows the first title
// (its label's width + 190, at least 400, at most the visible width - 192) and stays.
struct NavigationBar {
    engine::Scale9Sprite* bar = nullptr;  // (W, 103), anchored at its top-left corner at (0, H)
    engine::MenuItemSprite* back = nullptr;
    engine::MenuItemSprite* right = nullptr;
    engine::Label* title = nullptr;
    engine::Scale9Sprite* plate = nullptr;

    using Callback = std::function<void(engine::Ref*)>;

    // On a screen of another shape than the normal one the bar keeps to the top; on a notched
    // screen a strip of the bar's colour fills the notch above it (added to `screen`, z-order 2).
    // Returns the notch margin the screen has to leave free at its top (0 when none).
    float fitToScreen(engine::Node* screen) const;
    // Null members when a frame is missing; `bar` null means nothing was built. The caller adds
    // `bar` to its screen.
    static NavigationBar create(const std::string& title, Callback onBack, const std::string& rightFrame = "",
                                Callback onRight = nullptr);
};
