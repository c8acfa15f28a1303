// Between a canvas's own space and the screen: identity for screen-space canvases, the main
// camera for world-space ones.
#pragma once

#include "engine/math/vec.h"

namespace engine {

class Canvas;

struct UiSpace {
  static Vec2 CanvasToScreen(const Canvas& canvas, Vec2 p);
  // False when the point cannot be mapped (a world canvas without a camera).
  static bool ScreenToCanvas(const Canvas& canvas, Vec2 screen, Vec2& out);
};

}  // namespace engine
