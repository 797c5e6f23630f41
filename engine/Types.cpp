/*
 * Defines the shared constants of the value types; both blacks are opaque, unlike a default
 * Color4B, whose alpha is 0.
 */
#include "engine/Types.h"

namespace engine {

const Vec2 Vec2::ZERO{0.f, 0.f};
const Size Size::ZERO{0.f, 0.f};
const Rect Rect::ZERO{0.f, 0.f, 0.f, 0.f};
const Color3B Color3B::WHITE{255, 255, 255};
const Color3B Color3B::BLACK{0, 0, 0};
const Color4B Color4B::WHITE{255, 255, 255, 255};
const Color4B Color4B::BLACK{0, 0, 0, 255};

}  // namespace engine
