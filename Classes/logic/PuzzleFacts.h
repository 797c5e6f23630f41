#pragma once

#include "engine/base/Types.h"

// Facts about particular packages and puzzles that the screens share.
struct PuzzleFacts {
    // The package of shared puzzles, whose puzzle keys are puzzle codes.
    static constexpr const char* kUserPuzzlesPackage = "user_puzzles";
    // The puzzle whose filled and marked cells (and its picture) are drawn red.
    static constexpr const char* kRedPuzzle = "30_20_communism";
    static constexpr engine::Color3B kRedPuzzleColor = engine::Color3B(204, 0, 0);
};
