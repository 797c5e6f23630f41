/*
 * Translates raw input into directions, tools and cursor cells. The mapping and stepping functions
 * are stateless; only the set of held keys lives in the object, and it makes a key's press and
 * release count once each.
 */
#include "Classes/logic/PadInput.h"

#include <cmath>

#include "engine/base/KeyCode.h"

// Each mapped key sets either a direction or a tool, not both; an unknown code leaves both NONE,
// so handled() is false.
PadInput::KeyAction PadInput::mapKey(int keyCode) {
    using K = engine::KeyCode;
    KeyAction a;
    switch (static_cast<K>(keyCode)) {
        case K::KEY_LEFT_ARROW:
        case K::KEY_KP_LEFT:
            a.direction = ArrowDir::LEFT;
            break;
        case K::KEY_RIGHT_ARROW:
        case K::KEY_KP_RIGHT:
            a.direction = ArrowDir::RIGHT;
            break;
        case K::KEY_UP_ARROW:
        case K::KEY_KP_UP:
            a.direction = ArrowDir::UP;
            break;
        case K::KEY_DOWN_ARROW:
        case K::KEY_KP_DOWN:
            a.direction = ArrowDir::DOWN;
            break;
        case K::KEY_KP_ENTER:
        case K::KEY_ENTER:
            a.tool = CursorType::FILL;
            break;
        case K::KEY_BACKSLASH:
            a.tool = CursorType::MARK;
            break;
        case K::KEY_BACKSPACE:
            a.tool = CursorType::X;
            break;
        default:
            break;
    }
    return a;
}

PadInput::ArrowDir PadInput::directionAt(const engine::Vec2& padPoint) {
    // Moves the origin to the middle of the 327-wide square, where the diagonals split it into
    // four triangles. (163.5, 300) becomes (0, 136.5) and gives UP; (200, 200) becomes (36.5,
    // 36.5), which passes none of the strict comparisons.
    const engine::Vec2 p = padPoint - engine::Vec2(163.5f, 163.5f);
    if (p.y > std::fabs(p.x)) return ArrowDir::UP;
    if (p.x > std::fabs(p.y)) return ArrowDir::RIGHT;
    if (p.y < -std::fabs(p.x)) return ArrowDir::DOWN;
    if (p.x < -std::fabs(p.y)) return ArrowDir::LEFT;
    return ArrowDir::NONE;
}

PadInput::Cell PadInput::step(const Cell& cursor, ArrowDir direction, int side) {
    // A default Cell means that no cursor is shown yet. The first step only places it, whatever
    // the direction.
    if (cursor == Cell{}) return {0, 0};
    Cell c = cursor;
    switch (direction) {
        case ArrowDir::UP:
            --c.row;
            break;
        case ArrowDir::RIGHT:
            ++c.column;
            break;
        case ArrowDir::DOWN:
            ++c.row;
            break;
        case ArrowDir::LEFT:
            --c.column;
            break;
        case ArrowDir::NONE:
            break;
    }
    // One correction per side is enough because a step moves by one: with side 10, column 9 going
    // right becomes 10, then 0, and row 0 going up becomes -1, then 9.
    if (c.column < 0) c.column += side;
    if (c.column >= side) c.column -= side;
    if (c.row < 0) c.row += side;
    if (c.row >= side) c.row -= side;
    return c;
}

bool PadInput::press(int keyCode) {
    return _down.insert(keyCode).second;
}

bool PadInput::release(int keyCode) {
    return _down.erase(keyCode) != 0;
}

std::vector<int> PadInput::releaseAll() {
    // Copied before the clear, in ascending key code order, so a release that arrives later for
    // one of these keys no longer counts.
    std::vector<int> keys(_down.begin(), _down.end());
    _down.clear();
    return keys;
}
