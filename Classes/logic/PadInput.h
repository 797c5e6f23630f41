#pragma once

#include <set>
#include <vector>

#include "Classes/logic/Board.h"
#include "Classes/logic/BoardGeometry.h"
#include "engine/base/Types.h"

// Game-pad and keyboard input of the play screen without the nodes: the keyboard map, the
// pairing of key presses and releases, the direction under a point of the direction pad and
// the cursor's steps.
class PadInput {
public:
    enum class ArrowDir : int { NONE = 0, UP = 1, RIGHT = 2, DOWN = 3, LEFT = 4 };
    enum class KeyEvent : int { PRESS = 0, RELEASE = 1, REPEAT = 2 };
    using CursorType = Board::CursorType;
    using Cell = BoardGeometry::Cell;

    // What a key does: a direction, a tool, or nothing (both NONE).
    struct KeyAction {
        ArrowDir direction = ArrowDir::NONE;
        CursorType tool = CursorType::NONE;
        bool handled() const { return direction != ArrowDir::NONE || tool != CursorType::NONE; }
    };

    // keyCode is one of the engine's key codes (engine::KeyCode).
    static KeyAction mapKey(int keyCode);

    // The direction pad: a 327 x 327 square at the pad's lower-left corner; none on the
    // diagonals and at the centre.
    static ArrowDir directionAt(const engine::Vec2& padPoint);

    // One step of the cursor with wrap-around; no cell yet puts it on the top-left cell.
    static Cell step(const Cell& cursor, ArrowDir direction, int side);

    // Keyboards repeat presses while a key is held and some platforms send releases alone.
    // A press counts only when the key is not down already; a release only after its counted
    // press.
    bool press(int keyCode);
    bool release(int keyCode);
    // Everything held, now released (a popup opened over the pad).
    std::vector<int> releaseAll();
    bool isDown(int keyCode) const { return _down.count(keyCode) != 0; }

private:
    std::set<int> _down;
};
