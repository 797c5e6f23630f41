/*
 * Defines the shared zero, black and white constants, which constexpr constructors let exist
 * before any dynamic initialisation runs.
 */
#include "engine/base/Types.h"

namespace engine {

const Vec2 Vec2::kZero{0.f, 0.f};
const Size Size::kZero{0.f, 0.f};
const Rect Rect::kZero{0.f, 0.f, 0.f, 0.f};
const Color3B Color3B::kWhite{255, 255, 255};
const Color3B Color3B::kBlack{0, 0, 0};
const Color4B Color4B::kWhite{255, 255, 255, 255};
const Color4B Color4B::kBlack{0, 0, 0, 255};

}  // namespace engine
