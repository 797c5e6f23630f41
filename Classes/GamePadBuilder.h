#pragma once

#include "engine/MenuItem.h"
#include "engine/Types.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine

// Builds the game pad's nodes: the panel with the arrow pad at its left and the buttons of its
// right part. The play screen and the puzzle maker share the arrow pad and differ in the right
// part; each wires the touches and callbacks to its own handlers.
class GamePadBuilder {
public:
    // The arrow pad's rectangle in its own coordinates.
    static constexpr float kArrowPadWidth = 340.f;
    static constexpr float kArrowPadHeight = 327.f;

    struct ArrowPad {
        engine::Node* panel = nullptr;  // 720 x 327
        engine::Node* dpad = nullptr;   // on the panel; the caller adds its touch listener
        // The pressed looks, hidden, by direction (entry 0, no direction, unused).
        engine::Sprite* pressed[5] = {};
    };

    // The panel and its arrow pad, scaled by `keypadScale` (0.8 with the small-keypad setting).
    static ArrowPad arrowPad(float keypadScale);

    // A tool button that reports its press and its release, at 0.9 of its size. Null when a frame
    // is missing.
    static engine::MenuItem* holdButton(const char* frame, const char* pressedFrame,
                                        engine::MenuItem::Callback onPress,
                                        engine::MenuItem::Callback onRelease, const engine::Vec2& at);
    // An ordinary button of two frames; null when a frame is missing.
    static engine::MenuItem* button(const char* frame, const char* pressedFrame,
                                    engine::MenuItem::Callback callback, const engine::Vec2& at);
};
