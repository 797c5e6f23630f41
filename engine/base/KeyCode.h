#pragma once

namespace engine {

// The key codes the game uses; other keys may arrive as other values. Apart from the events so
// that engine-free code (the pad's key pairing) can name them.
enum class KeyCode : int {
    KEY_NONE = 0,
    KEY_BACK = 6,
    KEY_BACKSPACE = 7,
    KEY_LEFT_ARROW = 23,
    KEY_RIGHT_ARROW = 24,
    KEY_UP_ARROW = 25,
    KEY_DOWN_ARROW = 26,
    KEY_KP_ENTER = 32,
    KEY_KP_UP = 34,
    KEY_KP_LEFT = 36,
    KEY_KP_RIGHT = 38,
    KEY_KP_DOWN = 40,
    KEY_BACKSLASH = 117,
    KEY_ENTER = 161,
};

}  // namespace engine
