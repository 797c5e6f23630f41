#pragma once

#include <string>

#include "Classes/GameScene.h"
#include "engine/Scene.h"
#include "tests/game/ShippedPuzzle.h"
#include "tests/support/Harness.h"

namespace testing_support {

// The play screen of a shipped puzzle, running once its transition is over; null when it cannot.
inline GameScene* openShippedPuzzleScreen(engine::test::Harness& harness, const std::string& package,
                                          const std::string& puzzle, const std::string& title) {
    engine::Image* image = loadShippedPuzzle(package, puzzle);
    engine::Scene* scene = GameScene::createScene(package, puzzle, title, image);
    if (!scene || !harness.runScene(scene)) return nullptr;
    return harness.findByType<GameScene>();
}

// Paints the solution, one completed move (saved and checked as the end of a stroke is).
inline void solveByMove(GameScene* game) {
    const PuzzleSolution& s = game->getSolution();
    for (int r = 0; r < game->getSize(); ++r)
        for (int c = 0; c < game->getSize(); ++c)
            if (s.cell(c, r) == 1 && game->getBoard().cell(c, r) != 1)
                game->fillRect(c, r, GameScene::CursorType::FILL, false);
    game->saveBoardInHistory();
    game->showResultIfSolved();
}

// Frames until the director's render-pause flag is up (0 when it already is), -1 when it stays
// down for `limit` frames.
inline int framesUntilRenderPaused(engine::test::Harness& harness, int limit = 10) {
    for (int i = 0; i <= limit; ++i) {
        if (harness.director()->renderPaused) return i;
        harness.step();
    }
    return -1;
}

}  // namespace testing_support
