// Orthographic cameras.
#pragma once

#include "engine/core/object.h"
#include "engine/math/vec.h"

namespace engine {

class Camera : public Component {
 public:
  // Half the view's height in world units.
  float orthographicSize = 5;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  // Cameras draw in increasing depth.
  float depth = 0;
  // The part of the screen it draws to, normalised.
  Rect viewport{0, 0, 1, 1};

  // The first enabled camera tagged "MainCamera" on an active object, or nullptr.
  static Camera* main();
  float aspect() const;
};

}  // namespace engine
