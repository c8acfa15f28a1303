/*
 * Turns the element's rectangle into one textured quad, mapping its corners to output pixels.
 */
#include "engine/ui/raw_image.h"

#include "engine/core/registry.h"
#include "engine/render/draw.h"

namespace engine {

ZV_COMPONENT(RawImage) {
  t.field<Color>("color", &Graphic::color);
  t.field<bool>("raycastTarget", &Graphic::raycastTarget);
}

void RawImage::DrawUi(const UiPlacement& at, float alpha, const UiDrawTarget& target) {
  if (!texture_) return;
  // The fade goes into a copy, so it never accumulates in the stored colour.
  Color c = color;
  c.a *= alpha;
  if (c.a <= 0) return;
  Vec2 corners[4];
  at.Corners(corners);
  Vec2 px[4];
  for (int i = 0; i < 4; ++i) px[i] = target.ToPixel(corners[i]);
  Draw::Quad(texture_.get(), px, c);
}

}  // namespace engine
