// The small sums of the drag camera, kept apart so that each edge of them can be tried alone: the
// bounds of a map that may be narrower than the view, the view's height in map pixels on a screen
// that may have no size yet, and the momentum's decay rate from its 0 … 1 setting.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace zoravel::drag_camera {

// The shape assumed while the screen has no size (a minimised window): the usual landscape phone.
constexpr float kFallbackAspect = 16.0f / 9.0f;

// v held within ±limit. A negative limit means the map is narrower than the view on that axis:
// then the only place that shows as much of it as can be seen is its centre, 0.
inline float ClampToBound(float v, float limit) {
  if (!(limit > 0)) return 0;
  if (v < -limit) return -limit;
  if (v > limit) return limit;
  return v;
}

// The bound a released view glides back to: the visible bound, but never beyond the hard one,
// and the centre when the visible area is narrower than the view.
inline float RestingBound(float visibleLimit, float hardLimit) {
  if (!(visibleLimit > 0) || !(hardLimit > 0)) return 0;
  return visibleLimit < hardLimit ? visibleLimit : hardLimit;
}

// Nearest integer, halves to the even neighbour; what is not a number, or lies beyond what a
// screen could ever measure, becomes 0 or that far rather than an undefined conversion.
inline int RoundHalfEven(float v) {
  if (!std::isfinite(v)) return 0;
  constexpr float kFar = 1e9f;
  return static_cast<int>(std::nearbyint(std::clamp(v, -kFar, kFar)));
}

// Toward zero, with the same guard.
inline int Truncate(float v) {
  if (!std::isfinite(v)) return 0;
  constexpr float kFar = 1e9f;
  return static_cast<int>(std::clamp(v, -kFar, kFar));
}

// Map pixels spanning the screen's height when `targetWidth` of them span its width, worked out
// in floating point (960 on 1280 x 720 gives 540); the fallback shape while the screen has no size.
inline int TargetHeight(int targetWidth, int screenWidth, int screenHeight) {
  const float w = static_cast<float>(targetWidth);
  if (screenWidth <= 0 || screenHeight <= 0) return RoundHalfEven(w / kFallbackAspect);
  return RoundHalfEven(w / static_cast<float>(screenWidth) * static_cast<float>(screenHeight));
}

// And the other way round.
inline int TargetWidth(int targetHeight, int screenWidth, int screenHeight) {
  const float h = static_cast<float>(targetHeight);
  if (screenWidth <= 0 || screenHeight <= 0) return RoundHalfEven(h * kFallbackAspect);
  return RoundHalfEven(h / static_cast<float>(screenHeight) * static_cast<float>(screenWidth));
}

// How fast the momentum after a release dies away, per second: 1 - log base 1.4 of the setting
// (0.2 gives 5.78, 0.5 gives 3.06, 1 gives 1). A setting of 0 stops it at once; so does a setting
// below 0, whose logarithm has no value: less than no momentum is still none.
inline float MomentumDecayRate(float setting) {
  if (!(setting > 0)) return std::numeric_limits<float>::max();
  return 1.0f - std::log(setting) / std::log(1.4f);
}

}  // namespace zoravel::drag_camera
