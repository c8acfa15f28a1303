// Critically damped smoothing toward a moving goal (the classic spring-damper approximation):
// no overshoot, reaches the goal in about `smoothTime` seconds.
#pragma once

#include <cmath>
#include <limits>

#include "engine/math/vec.h"

namespace engine {

// The caller keeps velocity between calls, one variable per smoothed value. From 0 toward 10 at
// rest, with smoothTime 1 and deltaTime 0.5: omega is 2, x is 1, decay about 0.368, and the result
// about 2.63 with velocity about 7.37.
inline float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                        float maxSpeed = std::numeric_limits<float>::infinity()) {
  // Leaves velocity as it was, and keeps the division by deltaTime below from seeing zero.
  if (deltaTime <= 0) return current;
  smoothTime = smoothTime < 0.0001f ? 0.0001f : smoothTime;
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  // Approximates exp(-x); it stays between 0 and 1 for positive x, so a long frame cannot make the
  // step grow.
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float goal = target;
  float change = current - target;
  const float maxChange = maxSpeed * smoothTime;
  if (change > maxChange) change = maxChange;
  if (change < -maxChange) change = -maxChange;
  // The spring pulls toward this speed-limited target, while goal keeps the real one for the
  // overshoot test.
  target = current - change;
  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  float out = target + (change + temp) * decay;
  if ((goal - current > 0.0f) == (out > goal)) {  // never past the goal
    out = goal;
    velocity = (out - goal) / deltaTime;
  }
  return out;
}

inline Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime) {
  return {SmoothDamp(current.x, target.x, velocity.x, smoothTime, deltaTime),
          SmoothDamp(current.y, target.y, velocity.y, smoothTime, deltaTime),
          SmoothDamp(current.z, target.z, velocity.z, smoothTime, deltaTime)};
}

// The same for an angle in degrees, the shorter way round.
inline float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime) {
  // From 350 to 10 the difference is -340, then +20, so the goal passed on is 370: results are not
  // wrapped to 0 ... 360.
  float delta = std::fmod(target - current, 360.0f);
  if (delta > 180) delta -= 360;
  if (delta < -180) delta += 360;
  return SmoothDamp(current, current + delta, velocity, smoothTime, deltaTime);
}

inline float MoveTowards(float current, float target, float maxDelta) {
  // Returning target itself, once within reach, prevents stepping back and forth around it.
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

}  // namespace engine
