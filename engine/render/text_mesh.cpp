/*
 * Draws a string as a single textured quad, keeping the rendered picture between calls while the
 * text and its pixel height stay the same. Draw also stores the picture's unscaled world size,
 * which bounds reads, so the bounds describe the text as it was last drawn.
 */
#include "engine/render/text_mesh.h"

#include <algorithm>
#include <cmath>

#include "engine/core/registry.h"
#include "engine/render/drawable_fields.h"
#include "engine/input/screen.h"
#include "engine/render/draw.h"
#include "engine/render/fonts.h"

namespace engine {

ZV_ENUM_NAMES(TextAnchor, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight", "LowerLeft",
              "LowerCenter", "LowerRight");

ZV_COMPONENT(TextMesh) {
  t.field("text", &TextMesh::text);
  t.field("characterSize", &TextMesh::characterSize);
  t.field("color", &TextMesh::color);
  t.field("anchor", &TextMesh::anchor);
  t.field("language", &TextMesh::language);
  AddDrawableFields(t);
}

namespace {
// Where the anchor sits in the text's box, as fractions from the bottom-left.
Vec2 AnchorFraction(TextAnchor a) {
  // Relies on the enum running in rows of three from the top: UpperCenter (1) gives (0.5, 1),
  // LowerRight (8) gives (1, 0).
  int i = static_cast<int>(a);
  return {static_cast<float>(i % 3) / 2, 1 - static_cast<float>(i / 3) / 2};
}
}  // namespace

Bounds TextMesh::bounds() const {
  Vec2 f = AnchorFraction(anchor);
  Vec3 s = transform().lossyScale();
  Vec2 size{worldSize_.x * std::fabs(s.x), worldSize_.y * std::fabs(s.y)};
  // The anchor stays at the object's position, so UpperLeft puts the centre half a width right and
  // half a height down.
  Vec3 centre = transform().position() + Vec3{(0.5f - f.x) * size.x, (0.5f - f.y) * size.y, 0};
  return {centre, {size.x / 2, size.y / 2, 0}};
}

void TextMesh::Draw(const View& view) {
  if (text.empty() || color.a <= 0) return;
  const Transform& t = transform();
  Vec3 o = t.TransformPoint({0, 0, 0});
  float scaleY = (t.TransformPoint({0, characterSize, 0}) - o).Length();
  // Rasterised at the size it is drawn, in 2 px steps.
  int px = std::clamp(static_cast<int>(std::lround(scaleY * view.pixelsPerUnit() / 2)) * 2, 4, 256);
  // While no texture has come back, rendering is tried again on each call.
  if (!texture_ || text != renderedText_ || px != renderedPx_) {
    texture_ = Fonts::Render(text, px, language.empty() ? Platform::language : language);
    renderedText_ = text;
    renderedPx_ = px;
  }
  if (!texture_) return;
  // Line height in world units is characterSize; the picture keeps its proportions.
  float unitsPerPixel = characterSize / static_cast<float>(px);
  // Left unscaled because TransformPoint scales the corners below. With characterSize 0.5 and px
  // 50, a picture 200 pixels wide is 2 units wide.
  worldSize_ = {static_cast<float>(texture_->width()) * unitsPerPixel, static_cast<float>(texture_->height()) * unitsPerPixel};
  Vec2 f = AnchorFraction(anchor);
  float x0 = -f.x * worldSize_.x, y0 = -f.y * worldSize_.y;
  Vec2 p[4] = {view.ToPixel(t.TransformPoint({x0, y0, 0})), view.ToPixel(t.TransformPoint({x0 + worldSize_.x, y0, 0})),
               view.ToPixel(t.TransformPoint({x0 + worldSize_.x, y0 + worldSize_.y, 0})),
               view.ToPixel(t.TransformPoint({x0, y0 + worldSize_.y, 0}))};
  Draw::Quad(texture_.get(), p, color);
}

}  // namespace engine
