// Makes a body float on the sea: at each of its float points (body-local, e.g. the two ends of a
// hull's bottom) that is below the water's surface, an upward push that grows with the depth, so
// the body settles with those points `floatDepth` under the surface, rises and tilts with the
// waves, and is slowed while in the water; in the water it also turns back towards upright from
// any tilt, keel-up included, as a keel would. A body that falls in dives a little and comes back up.
#pragma once

#include <vector>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/math/vec.h"

namespace zoravel {

class Water;

class Buoyancy : public engine::Component {
 public:
  // Body-local points where the water pushes; the push is shared among them.
  std::vector<engine::Vec2> floatPoints{{-0.4f, -0.5f}, {0.4f, -0.5f}};
  float floatDepth = 0.3f;  // depth of the points when floating at rest
  float maxDepth = 1.0f;    // deeper than this the push grows no more
  float waterDrag = 3.0f;        // per second, while fully in the water
  float waterAngularDrag = 3.0f;  // per second, while fully in the water
  // Strength of the turn back to upright, as the lever of the body's weight (0: none).
  float uprightLever = 0.3f;
  engine::Handle<Water> water;   // the level's sea when not set

  void FixedUpdate() override;
  // How much of the body is in the water (0 dry ... 1 at maxDepth or deeper), at the last step.
  float submerged() const { return submerged_; }

  // A rotation in degrees as a lean from upright, -180 (exclusive) ... 180; keel-up is 180.
  static float UprightTilt(float degrees);
  // How hard the water turns a body with that lean back towards upright (-1 ... 1, the sign of
  // the lean): the sine of the lean up to lying on its side, and full beyond, so that keel-up is
  // no resting place.
  static float UprightTurn(float tilt);

 private:
  Water* FindWater();
  float submerged_ = 0;
  // Each float point in the world and its depth under the surface, at this step (kept for its memory).
  struct Point {
    engine::Vec2 at;
    float depth;
  };
  std::vector<Point> points_;
  double nextSearch_ = -1;
};

}  // namespace zoravel
