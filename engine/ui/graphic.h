// The drawn pieces of the interface: the base of images and texts.
#pragma once

#include "engine/core/object.h"
#include "engine/math/vec.h"
#include "engine/render/view.h"
#include "engine/ui/rect_transform.h"

namespace engine {

// Where a canvas's points land on the output: screen pixels flipped for a screen-space canvas,
// through a camera's view for a world-space one.
struct UiDrawTarget {
  const View* view = nullptr;
  float z = 0;
  float outputHeight = 0;
  Vec2 ToPixel(Vec2 p) const { return view ? view->ToPixel({p.x, p.y, z}) : Vec2{p.x, outputHeight - p.y}; }
  // Output pixels per canvas-space unit.
  float pixelScale() const { return view ? view->pixelsPerUnit() : 1.0f; }
};

class Graphic : public Component {
 public:
  Color color = Color::white();
  // Takes part in the hit test (touches stop on it).
  bool raycastTarget = true;

  virtual void DrawUi(const UiPlacement& at, float alpha, const UiDrawTarget& target) = 0;
};

}  // namespace engine
