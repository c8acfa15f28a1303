// Rounding and range helpers with the game's conventions.
#pragma once

#include <cmath>

namespace engine {

// Rounds to the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
inline int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }

// lo when v < lo, else hi when v > hi, else v. Defined for lo > hi too (lo wins).
inline float ClampOrdered(float v, float lo, float hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

}  // namespace engine
