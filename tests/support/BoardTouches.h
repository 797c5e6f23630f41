#pragma once

#include "Classes/GameScene.h"
#include "tests/support/Harness.h"

namespace testing_support {

// The centre of a cell (row from the top) of the play screen's board, in design coordinates.
inline engine::Vec2 cellCentre(GameScene* game, int column, int row) {
    const BoardGeometry& g = game->getGeometry();
    const auto& m = g.metrics();
    engine::Vec2 local(m.leftMargin + column * g.pitch() + m.cell / 2,
                       g.rootHeight() - m.topMargin - row * g.pitch() - m.cell / 2);
    return game->getBoardNode()->convertToWorldSpace(local);
}

// Paints the solution as a player does: one stroke per run of filled cells in a row, a frame per
// touch event.
inline void solveByStrokes(engine::test::Harness& harness, GameScene* game) {
    const PuzzleSolution& s = game->getSolution();
    const int side = s.side();
    for (int r = 0; r < side; ++r) {
        for (int c = 0; c < side;) {
            if (s.cell(c, r) != 1) {
                ++c;
                continue;
            }
            int end = c;
            while (end + 1 < side && s.cell(end + 1, r) == 1) ++end;
            harness.touchDown(0, cellCentre(game, c, r));
            harness.step();
            for (int k = c + 1; k <= end; ++k) {
                harness.touchMove(0, cellCentre(game, k, r));
                harness.step();
            }
            harness.touchUp(0, cellCentre(game, end, r));
            harness.step();
            c = end + 1;
        }
    }
}

}  // namespace testing_support
