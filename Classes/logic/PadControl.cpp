/*
 * Turns pad and key events into cursor steps and tool strokes. Keys and timed repeats go out
 * through the screen's arrow and fill callbacks, while handleArrow and handleFill do the shared
 * work. The cursor, the held tool and the stroke's erase value link the two: a press of a tool
 * sets the stroke's mode and later arrow steps continue it.
 */
#include "Classes/logic/PadControl.h"

#include "Classes/logic/CellRule.h"

// _calls is declared before _repeat, so its schedule is ready to be copied here. The callback
// captures this, which is why the class cannot be copied.
PadControl::PadControl(Calls calls)
    : _calls(std::move(calls)), _repeat(_calls.schedule, [this](ArrowDir d) {
          if (_calls.arrow) _calls.arrow(d, KeyEvent::REPEAT);
      }) {}

void PadControl::reset(int side) {
    _side = side;
    _cursorType = CursorType::NONE;
    _eraseValue = 0;
    _cursor = _prevCursor = Cell{};
}

bool PadControl::handleArrow(ArrowDir direction, KeyEvent event, const std::function<void(ArrowDir)>& step) {
    if (direction == ArrowDir::NONE) return false;
    if (event == KeyEvent::RELEASE) {
        _repeat.release(direction);
        return false;
    }
    step(direction);
    if (event == KeyEvent::PRESS) {
        // The repeats after the first are chained by the repeat itself.
        _repeat.press(direction);
        _calls.vibrate();
    }
    _calls.click();
    return true;
}

void PadControl::arrowStep(ArrowDir direction) {
    _cursor = PadInput::step(_cursor, direction, _side);
    _prevCursor = _cursor;
    _calls.moveCursor(_cursor);
    // Without a held tool the step only moves the cursor. Otherwise strokeToggle decides from the
    // new cell and the erase value whether to paint, erase or leave the cell alone.
    if (_cursorType == CursorType::NONE) return;
    if (auto toggle = CellRule::strokeToggle(_calls.board().cell(_cursor.column, _cursor.row), _eraseValue))
        _calls.fillRect(_cursor.column, _cursor.row, _cursorType, *toggle);
}

bool PadControl::handleFill(CursorType type, KeyEvent event) {
    if (event == KeyEvent::PRESS) {
        _cursorType = type;
        // A painting stroke unless the first cell turns out to be emptied.
        _eraseValue = 0;
        const Board& board = _calls.board();
        if (board.contains(_cursor.column, _cursor.row)) {
            // The value is copied before fillRect runs, because board is a reference and would
            // show the new value afterwards.
            const int before = board.cell(_cursor.column, _cursor.row);
            const bool painted = _calls.fillRect(_cursor.column, _cursor.row, type, true);
            _eraseValue = CellRule::eraseValueAfterPress(before, painted);
        }
        _calls.vibrate();
        return false;
    }
    // Only the tool that owns the stroke can end it. After FILL down, X down, the release of FILL
    // is ignored and the X stroke goes on.
    if (event != KeyEvent::RELEASE || type != _cursorType || type == CursorType::NONE) return false;
    _cursorType = CursorType::NONE;
    _eraseValue = 0;
    return true;
}

bool PadControl::pressKey(int keyCode) {
    return PadInput::mapKey(keyCode).handled() && _keys.press(keyCode);
}

bool PadControl::releaseKey(int keyCode) {
    return PadInput::mapKey(keyCode).handled() && _keys.release(keyCode);
}

// Expects a mapped key: any code without a direction goes to fill, so callers ask pressKey or
// releaseKey first.
void PadControl::keyAction(int keyCode, KeyEvent event) {
    const PadInput::KeyAction action = PadInput::mapKey(keyCode);
    if (action.direction != ArrowDir::NONE)
        _calls.arrow(action.direction, event);
    else
        _calls.fill(action.tool, event);
}

int PadControl::releaseHeld() {
    // The key set is emptied before the callbacks run. Held arrow keys get no release event of
    // their own; advancing the repeat tokens below stops them.
    const std::vector<int> keys = _keys.releaseAll();
    for (int keyCode : keys) {
        const PadInput::KeyAction action = PadInput::mapKey(keyCode);
        if (action.tool != CursorType::NONE) _calls.fill(action.tool, KeyEvent::RELEASE);
    }
    if (_releasePadTouch) _releasePadTouch();
    _repeat.releaseAll();
    // A tool held on the pad's menu: its stroke ends here.
    if (_cursorType != CursorType::NONE) _calls.fill(_cursorType, KeyEvent::RELEASE);
    return static_cast<int>(keys.size());
}
