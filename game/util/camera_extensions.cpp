/*
 * Derives the view's half extents from the camera's size and the screen's aspect.
 */
#include "game/util/camera_extensions.h"

#include "engine/input/screen.h"

namespace zoravel {

engine::Bounds CameraExtensions::OrthographicBounds(const engine::Camera& camera) {
  using engine::Screen;
  // Divided as floats: 1920 x 1080 gives about 1.78, not 1.
  float aspect = Screen::HasArea() ? static_cast<float>(Screen::width) / static_cast<float>(Screen::height) : 0.0f;
  float size = camera.orthographicSize;
  return {camera.transform().position(), {size * aspect, size, 0}};
}

}  // namespace zoravel
