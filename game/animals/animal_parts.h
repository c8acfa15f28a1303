// Small pieces every animal component shares: finding a marked part of the figure (its eyes, its
// mouth), the sea line test, and the pose a carried animal eases into.
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/math/vec.h"

namespace zoravel {

struct AnimalParts {
  // The sea line of the animals: eyes strictly below it are under water; at it, still above.
  static constexpr float kSeaLine = -3.1f;
  // Share of the remaining turn towards upright made each frame while carried.
  static constexpr float kUprightPerFrame = 0.05f;
  // Share of the remaining way to full size made each frame while carried.
  static constexpr float kScalePerFrame = 0.5f;

  // The first object with the tag in the animal's hierarchy, depth first with children before
  // their parent, the animal itself included; nullptr when there is none.
  static engine::Object* FindTagged(engine::Object& animal, const std::string& tag);
  static bool IsUnder(float eyesY, float seaLine) { return eyesY < seaLine; }

  // One frame of turning back upright: the rotation moves kUprightPerFrame of the way to level.
  static void TurnUpright(engine::Transform& t);
  // Spherical interpolation of vectors: the direction turns and the length changes by the share t.
  static engine::Vec3 SlerpVector(engine::Vec3 a, engine::Vec3 b, float t);
};

}  // namespace zoravel
