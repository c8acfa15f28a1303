// How a camera maps the world onto its part of the screen. Pixel positions handed to Draw are
// relative to the camera's viewport, from its top-left corner, y down (the SDL convention).
#pragma once

#include "engine/math/vec.h"

namespace engine {

class Camera;

struct View {
  const Camera* camera = nullptr;
  // The viewport in output pixels (top-left origin).
  float x = 0, y = 0, width = 0, height = 0;
  Vec3 position;
  Quat inverseRotation;
  bool rotated = false;
  float halfWidth = 1, halfHeight = 1;  // world units
  Vec3 forward{0, 0, 1};

  // A view of the given camera on an output of the given size; false when there is nothing to
  // draw (no screen area, a zero-sized viewport or camera).
  static bool Make(const Camera& camera, int outputWidth, int outputHeight, View& out);

  Vec2 ToPixel(Vec3 world) const {
    Vec3 l = world - position;
    if (rotated) l = inverseRotation * l;
    return {(l.x / halfWidth + 1) * 0.5f * width, (1 - (l.y / halfHeight + 1) * 0.5f) * height};
  }
  float pixelsPerUnit() const { return height / (2 * halfHeight); }
  // Along the camera's forward axis: larger is farther.
  float Distance(Vec3 world) const { return Vec3::Dot(world - position, forward); }
};

}  // namespace engine
