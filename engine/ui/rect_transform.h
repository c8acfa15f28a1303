// Placement of interface elements inside their parent's rectangle: anchors (fractions of the
// parent), a pivot (fraction of the element), sizeDelta (size beyond the anchors' span) and
// anchoredPosition (the pivot's offset from the anchor point). Units are canvas units (screen
// pixels divided by the canvas scale). The object's Transform adds rotation about z and scale.
#pragma once

#include "engine/core/object.h"
#include "engine/math/vec.h"

namespace engine {

class Canvas;

// p' = (a x + c y + tx, b x + d y + ty)
struct Affine2D {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Affine2D operator*(const Affine2D& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d, a * o.tx + c * o.ty + tx,
            b * o.tx + d * o.ty + ty};
  }
  bool Invert(Affine2D& out) const;
  static Affine2D Translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
  static Affine2D Scale(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
  static Affine2D RotateDegrees(float deg);
  // How much one unit grows vertically (for sizing text).
  float VerticalScale() const;
};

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
