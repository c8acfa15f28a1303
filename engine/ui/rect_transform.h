// Placement of interface elements inside their parent's rectangle: anchors (fractions of the
// parent), a pivot (fraction of the element), sizeDelta (size beyond the anchors' span) and
// anchoredPosition (the pivot's offset from the anchor point). Units are canvas units (screen
// pixels divided by the canvas scale). The object's Transform adds rotation about z and scale.
#pragma once

#include "engine/core/object.h"
#include "engine/math/affine.h"
#include "engine/math/vec.h"

namespace engine {

class Canvas;

// Where an element is: its rectangle in its own units (pivot at 0, 0) and the mapping from those
// units to the canvas's space (screen pixels, y up, for a screen-space canvas; world units for a
// world-space one).
struct UiPlacement {
  Rect rect;
  Affine2D toCanvasSpace;
  Canvas* canvas = nullptr;  // the root canvas, nullptr outside any canvas
  bool ok = false;
  // The four corners in canvas space, counter-clockwise from the bottom-left.
  void Corners(Vec2 out[4]) const;
};

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100, 100};
  Vec2 anchoredPosition{0, 0};

  // The element's rectangle in its own units, pivot at (0, 0).
  Rect rect() const { return Place(object()).rect; }
  // The screen rectangle it covers (pixels, bottom-left origin; the box around it if rotated).
  Rect ScreenRect() const;
  // The pivot's position on screen (pixels from the bottom-left).
  Vec2 ScreenPosition() const;
  // Moves the element so its pivot lands on a screen point (anchors and size stay).
  void SetScreenPosition(Vec2 screen);
  void SetSizeWithCurrentAnchors(bool horizontal, float size);

  // The placement of any object below a canvas (objects without a RectTransform fill their parent).
  static UiPlacement Place(const Object& o);
};

}  // namespace engine
