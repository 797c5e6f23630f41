#pragma once

#include <string>
#include <vector>

#include "Classes/logic/BoardGeometry.h"

namespace engine {
class Label;
class LayerColor;
class Node;
class Sprite;
}  // namespace engine

// Builds the nodes of a puzzle board from its geometry: the grid, the background cells, the
// separators, the highlight bars, the cursor frame and the clue labels with their plates. The
// play screen and the puzzle maker both call it; what they do with the nodes (touch, colours,
// the play screen's overflow rules) stays with them.
class BoardBuilder {
public:
    struct Board {
        engine::Node* root = nullptr;            // anchored at its top-left corner, not yet placed
        engine::Node* gridLayer = nullptr;       // cells, separators, bars and cursor; on the root
        std::vector<engine::Sprite*> cellNodes;  // bottom row first, each left to right
        engine::LayerColor* columnBar = nullptr;
        engine::LayerColor* rowBar = nullptr;
        engine::Node* cursorFrame = nullptr;
    };

    struct RowClue {
        engine::Label* label = nullptr;
        engine::Node* container = nullptr;  // the label and its plate, for the root at z-order 10
        float width = 0;                    // of the plate
    };

    struct ColumnClue {
        engine::Label* label = nullptr;
        engine::Node* plate = nullptr;  // holds the label, for the root at z-order 10
        float height = 0;
    };

    // Null root when a frame of `cellPrefix` is missing. Bars and cursor frame start hidden.
    static Board build(const BoardGeometry& geometry, const std::string& cellPrefix);

    // A row's clue text right-aligned against the grid; the plate reaches from just left of the
    // letter `firstLetter` (the first number) to the grid. Null label when it cannot be made.
    static RowClue rowClue(const BoardGeometry& geometry, const std::string& cellPrefix, int row,
                           const std::string& text, int firstLetter);
    // The maker's row clue: the plate reaches a font size left of the first number, both plate
    // and label anchored at their right edge, the label inside the plate.
    static RowClue makerRowClue(const BoardGeometry& geometry, const std::string& cellPrefix, int row,
                                const std::string& text, int firstLetter);
    // A column's clue text, one number a line, bottom-aligned above the grid; the plate is as
    // tall as the text.
    static ColumnClue columnClue(const BoardGeometry& geometry, const std::string& cellPrefix, int column,
                                 const std::string& text);

    // The game pad's cursor on a cell: the highlight bars over its column and row and, with
    // `cursor`, the frame on it. A column off the board hides the bars, a cell off it the frame.
    static void moveCursor(const BoardGeometry& geometry, engine::Node* columnBar, engine::Node* rowBar,
                           engine::Node* cursorFrame, int column, int row, bool cursor);

    // A plain container placed by its anchor (layers are placed by their corner otherwise).
    static engine::Node* anchoredLayer(const engine::Size& size, const engine::Vec2& anchor);
};
