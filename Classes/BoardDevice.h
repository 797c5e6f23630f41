#pragma once

#include "Classes/logic/BoardGeometry.h"

// The device facts that place a board on screen, for the play screen and the puzzle maker alike:
// the GL view's frame size from the director, and the manufacturer, model and physical display
// size from the Java side (asked only when a nudge rule needs them).
class BoardDevice {
public:
    static BoardGeometry::Device current();
};
