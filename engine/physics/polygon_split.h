// Splitting a collider outline into convex pieces small enough for Box2D.
#pragma once

#include <vector>

#include "engine/math/vec.h"

namespace engine {

// A convex outline of at most 8 points comes back whole; anything else is cut into triangles
// (ear clipping). Repeated points are dropped; an outline without area gives nothing.
std::vector<std::vector<Vec2>> SplitIntoConvex(const std::vector<Vec2>& outline);

}  // namespace engine
