#pragma once

namespace engine {
class Node;
}

enum class ScreenStyle : int { NORMAL = 0, NOTCHED = 1, TALL = 2 };

enum class ScreenAnchor : int { TOP = 1, CENTER = 2, BOTTOM = 3 };

// Classifies the screen by its frame size and moves nodes so one 1280-high layout fits ordinary,
// tall and notched screens.
class UIHelper {
public:
    UIHelper() = delete;

    // From the GL view's frame size, evaluated at each call.
    static ScreenStyle GetScreenStyle();
    // The pure rule, for a frame of w x h pixels.
    static ScreenStyle GetScreenStyle(float w, float h);
    static float GetMarginIPhoneX();
    // Changes only the node's y; other anchor values leave it as it is.
    static void SetAnchor(engine::Node* node, ScreenAnchor anchor);
    // The pure rule: the new y for a node at y with visible height H.
    static float AnchoredY(float y, ScreenAnchor anchor, ScreenStyle style, float visibleHeight);
};
