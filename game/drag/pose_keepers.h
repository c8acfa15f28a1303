// Small keepers of an object's pose: almost level, and at a fixed depth.
#pragma once

#include "engine/core/object.h"

namespace zoravel {

// Keeps an object within maxRotation degrees of level: a tilt past it snaps to +maxRotation, or to
// -maxRotation when tilted clockwise by less than 5 x maxRotation.
class ClampRotation : public engine::Component {
 public:
  float maxRotation = 1;
  void Update() override;
  // The angle (degrees, 0 to 360) the rule gives for angle a.
  static float Clamped(float a, float maxRotation);
};

class FixZForCamera : public engine::Component {
 public:
  void Start() override;
  void Update() override;

 private:
  float originalZ = 0;
};

}  // namespace zoravel
