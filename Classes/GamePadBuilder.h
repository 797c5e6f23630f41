#pragma once

#include <functional>

#include "Classes/logic/PadControl.h"
#include "Classes/logic/PadInput.h"
#include "engine/MenuItem.h"
#include "engine/base/Types.h"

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

    // A direction pressed (true) or released (false) on the arrow pad.
    using OnArrow = std::function<void(PadInput::ArrowDir, bool)>;

    struct ArrowPad {
        engine::Node* panel = nullptr;  // 720 x 327
        engine::Node* dpad = nullptr;   // on the panel
        // The pressed looks by direction (entry 0, no direction, unused), shown while held.
        engine::Sprite* pressed[5] = {};
        // Lets go of the held touch as if it were lifted (a popup is about to cover the pad).
        std::function<void()> release;
    };

    // The panel and its arrow pad, scaled by `keypadScale` (0.8 with the small-keypad setting).
    // The pad follows one touch: moving onto another direction releases the old one and presses
    // the new one; off the pad the held direction keeps going.
    static ArrowPad arrowPad(float keypadScale, OnArrow onArrow);

    // A tool button that reports its press and its release, at 0.9 of its size. Null when a frame
    // is missing.
    static engine::MenuItem* holdButton(const char* frame, const char* pressedFrame,
                                        engine::MenuItem::Callback onPress,
                                        engine::MenuItem::Callback onRelease, const engine::Vec2& at);
    // The pad's keyboard listener on `target` (scene-graph priority): every press and release
    // with its engine key code.
    static void addKeyListener(engine::Node* target, std::function<void(int keyCode)> pressed,
                               std::function<void(int keyCode)> released);
    // The pad handler's calls into a puzzle screen: the repeat's delays run as the screen's
    // actions, a step clicks, and the rest reach the screen's own handlers and board.
    static PadControl::Calls padCalls(engine::Node* screen);
    template <class Screen>
    static PadControl::Calls padCalls(Screen* screen,
                                      std::function<void(const PadControl::Cell&)> moveCursor) {
        PadControl::Calls calls = padCalls(static_cast<engine::Node*>(screen));
        calls.arrow = [screen](PadInput::ArrowDir d, PadInput::KeyEvent e) {
            screen->handleArrowButton(d, e);
        };
        calls.fill = [screen](Board::CursorType t, PadInput::KeyEvent e) { screen->handleFillButton(t, e); };
        calls.board = [screen]() -> const Board& { return screen->getBoard(); };
        calls.fillRect = [screen](int c, int r, Board::CursorType t, bool toggle) {
            return screen->fillRect(c, r, t, toggle);
        };
        calls.moveCursor = std::move(moveCursor);
        calls.vibrate = [screen] { screen->vibrate(); };
        return calls;
    }
    // An ordinary button of two frames; null when a frame is missing.
    static engine::MenuItem* button(const char* frame, const char* pressedFrame,
                                    engine::MenuItem::Callback callback, const engine::Vec2& at);
};
