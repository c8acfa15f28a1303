/*
 * Draws images and texts, each as a single quad. Both multiply their own alpha by the one passed
 * in, give up early when nothing would show, and let the draw target turn canvas points into
 * output pixels. An image without a texture of its own asks the sprite cache on every draw, while
 * a text keeps its rendered texture until something that shaped it changes.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/registry.h"
#include "engine/input/screen.h"
#include "engine/render/draw.h"
#include "engine/render/fonts.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace engine {

ZV_COMPONENT(Image) {
  t.field<Color>("color", &Graphic::color);
  t.field<bool>("raycastTarget", &Graphic::raycastTarget);
  t.field("sprite", &Image::sprite);
  t.field("preserveAspect", &Image::preserveAspect);
}

ZV_COMPONENT(Text) {
  t.field<Color>("color", &Graphic::color);
  t.field<bool>("raycastTarget", &Graphic::raycastTarget);
  t.field("text", &Text::text);
  t.field("fontSize", &Text::fontSize);
  t.field("alignment", &Text::alignment);
  t.field("wrap", &Text::wrap);
  t.field("language", &Text::language);
}

void Image::DrawUi(const UiPlacement& at, float alpha, const UiDrawTarget& target) {
  Color c = color;
  c.a *= alpha;
  if (c.a <= 0) return;
  // A copy, because preserveAspect narrows the rectangle, and `at` is shared with the object's
  // other graphics.
  UiPlacement p = at;
  Vec2 corners[4];
  p.Corners(corners);
  Vec2 px[4];
  for (int i = 0; i < 4; ++i) px[i] = target.ToPixel(corners[i]);
  std::shared_ptr<Texture> tex = texture_;
  if (!tex && !sprite.empty()) {
    // The size asked for is the distance in output pixels between corners 0 and 3, taken before
    // any aspect fitting.
    tex = SpriteCache::Get(sprite, (px[3] - px[0]).Length());
    if (!tex) return;  // a missing picture draws nothing (reported once by the cache)
  }
  if (tex && preserveAspect && tex->height() > 0 && p.rect.height > 0) {
    // Fit inside the rectangle, centred.
    float aspect = static_cast<float>(tex->width()) / static_cast<float>(tex->height());
    Rect r = p.rect;
    // For a square picture in a 200x100 rectangle, 2 > 1 gives width 100, moved in by 50. In a
    // 100x200 one the height becomes 100, moved up by 50.
    if (r.width / r.height > aspect) {
      float w = r.height * aspect;
      r = {r.x + (r.width - w) / 2, r.y, w, r.height};
    } else {
      float h = r.width / aspect;
      r = {r.x, r.y + (r.height - h) / 2, r.width, h};
    }
    p.rect = r;
    p.Corners(corners);
    for (int i = 0; i < 4; ++i) px[i] = target.ToPixel(corners[i]);
  }
  Draw::Quad(tex.get(), px, c);
}

void Text::DrawUi(const UiPlacement& at, float alpha, const UiDrawTarget& target) {
  Color c = color;
  c.a *= alpha;
  if (text.empty() || c.a <= 0) return;
  const float scale = at.toCanvasSpace.VerticalScale() * target.pixelScale();
  // Rendered at output size, not stretched: fontSize 20 at scale 1.5 gives 30 pixels. Outside 4 to
  // 300 the clamp wins, and the drawn size follows the texture.
  const int px = std::clamp(static_cast<int>(std::lround(static_cast<float>(fontSize) * scale)), 4, 300);
  const int wrapPx = wrap ? std::max(0, static_cast<int>(at.rect.width * scale)) : 0;
  const std::string lang = language.empty() ? Platform::language : language;
  // Every input of the render is compared, so a new one must be added both here and to the
  // remembered values, or the old texture stays.
  if (!texture_ || text != renderedText_ || px != renderedPx_ || wrapPx != renderedWrap_ || lang != renderedLanguage_) {
    texture_ = Fonts::Render(text, px, lang, wrapPx);
    renderedText_ = text, renderedPx_ = px, renderedWrap_ = wrapPx, renderedLanguage_ = lang;
  }
  // Written as a negation so that a NaN scale is refused too, before the divisions below.
  if (!texture_ || !(scale > 0)) return;
  // The text's box in the element's units, placed by the alignment.
  float w = static_cast<float>(texture_->width()) / scale, h = static_cast<float>(texture_->height()) / scale;
  // Relies on the alignments being numbered row by row from the top left: 5 is column 2, row 1, so
  // fx is 1 (right) and fy 0.5 (middle). Row 0 gives fy 1, as y grows upwards here.
  int a = static_cast<int>(alignment);
  float fx = static_cast<float>(a % 3) / 2, fy = 1 - static_cast<float>(a / 3) / 2;
  const Rect& r = at.rect;
  float x0 = r.x + (r.width - w) * fx, y0 = r.y + (r.height - h) * fy;
  Vec2 corners[4] = {{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}};
  Vec2 pxs[4];
  for (int i = 0; i < 4; ++i) pxs[i] = target.ToPixel(at.toCanvasSpace.Apply(corners[i]));
  Draw::Quad(texture_.get(), pxs, c);
}

// In output pixels, not canvas units, and from the last render: zero before the first draw, and
// behind `text` until the next one.
Vec2 Text::renderedSize() const {
  return texture_ ? Vec2{static_cast<float>(texture_->width()), static_cast<float>(texture_->height())} : Vec2{};
}

}  // namespace engine
