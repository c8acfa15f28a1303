// The camera's view rectangle in the world.
#pragma once

#include "engine/math/vec.h"
#include "engine/render/camera.h"

namespace zoravel {

struct CameraExtensions {
  // Centre: the camera's world position. Half size: (size * screen width / screen height, size, 0).
  // On a screen without area (minimised) the half width is 0 rather than infinite.
  static engine::Bounds OrthographicBounds(const engine::Camera& camera);
};

}  // namespace zoravel
