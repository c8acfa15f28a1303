/*
 * Places a picture in the world as a quad and draws it. Size, pivot and transform give four
 * corners, on which both the world bounds and the screen placement are built. Placed projects
 * them, culls and picks the texture; Draw and OpaqueRect both go through it, so they agree on
 * where the picture lands. A run-time texture wins over the sprite path wherever both are set.
 */
#include "engine/render/sprite_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/registry.h"
#include "engine/render/drawable_fields.h"
#include "engine/render/draw.h"

namespace engine {

ZV_COMPONENT(SpriteRenderer) {
  t.field("sprite", &SpriteRenderer::sprite);
  t.field("color", &SpriteRenderer::color);
  t.field("flipX", &SpriteRenderer::flipX);
  t.field("flipY", &SpriteRenderer::flipY);
  t.field("size", &SpriteRenderer::size);
  t.field("pixelsPerUnit", &SpriteRenderer::pixelsPerUnit);
  t.field("pivot", &SpriteRenderer::pivot);
  AddDrawableFields(t);
}

// Without the reset a run-time texture would go on hiding the new path.
void SpriteRenderer::SetSprite(const std::string& path) {
  sprite = path;
  texture_.reset();
}

// The path in sprite is kept, so passing null brings that picture back.
void SpriteRenderer::SetTexture(std::shared_ptr<Texture> texture) { texture_ = std::move(texture); }

bool SpriteRenderer::hasPicture() const { return texture_ || SpriteCache::NaturalSize(sprite).has_value(); }

Vec2 SpriteRenderer::localSize() const {
  Vec2 natural;
  if (texture_) natural = {static_cast<float>(texture_->width()), static_cast<float>(texture_->height())};
  else if (auto n = SpriteCache::NaturalSize(sprite)) natural = *n;
  else return {};
  // For a 200x100 picture, size (4, 0) gives 4 by 2 units, and (0, 0) at 100 pixels per unit gives
  // 2 by 1.
  if (size.x > 0 && size.y > 0) return size;
  if (natural.x <= 0 || natural.y <= 0) return {};
  if (size.x > 0) return {size.x, size.x * natural.y / natural.x};
  if (size.y > 0) return {size.y * natural.x / natural.y, size.y};
  float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
  return natural / ppu;
}

void SpriteRenderer::Corners(Vec3 out[4]) const {
  Vec2 s = localSize();
  // The pivot is a fraction of the size: 0.5 on a width of 4 puts the edges at -2 and 2.
  float x0 = -pivot.x * s.x, x1 = x0 + s.x, y0 = -pivot.y * s.y, y1 = y0 + s.y;
  const Transform& t = transform();
  Vec3 origin = t.TransformPoint({x0, y0, 0});
  Vec3 ax = t.TransformPoint({x1, y0, 0}) - origin;
  Vec3 ay = t.TransformPoint({x0, y1, 0}) - origin;
  out[0] = origin;
  out[1] = origin + ax;
  out[2] = origin + ax + ay;
  out[3] = origin + ay;
}

Bounds SpriteRenderer::bounds() const {
  if (!hasPicture()) return {transform().position(), {}};
  Vec3 c[4];
  Corners(c);
  Vec3 lo = c[0], hi = c[0];
  for (const Vec3& p : c) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

// The corners in p may be left unset when nullptr comes back, so callers test the texture first.
std::shared_ptr<Texture> SpriteRenderer::Placed(const View& view, Vec2 p[4]) {
  if (color.a <= 0) return nullptr;
  if (!texture_ && !SpriteCache::NaturalSize(sprite)) return nullptr;
  Vec3 c[4];
  Corners(c);
  for (int i = 0; i < 4; ++i) p[i] = view.ToPixel(c[i]);
  if (!Draw::InView(std::span<const Vec2>(p, 4))) return nullptr;
  float drawnHeight = SpriteCache::RasterHeight((p[3] - p[0]).Length(), (p[1] - p[0]).Length(), Draw::viewSize());
  return texture_ ? texture_ : SpriteCache::Get(sprite, drawnHeight);
}

void SpriteRenderer::Draw(const View& view) {
  Vec2 p[4];
  std::shared_ptr<Texture> tex = Placed(view, p);
  if (!tex) return;
  Draw::Quad(tex.get(), p, color, flipX, flipY);
}

bool SpriteRenderer::OpaqueRect(const View& view, Rect& out) {
  if (color.a < 1) return false;
  Vec2 p[4];
  std::shared_ptr<Texture> tex = Placed(view, p);
  // The sdl() call must precede the row getters: making the renderer's texture is what finds the
  // opaque rows.
  if (!tex || !tex->sdl() || tex->height() <= 0 || tex->opaqueRowsEnd() <= tex->opaqueRowsFirst()) return false;
  // Upright on the screen: bottom-left, bottom-right, top-right, top-left.
  const float eps = 0.01f;
  // Screen y grows downwards, so the last test also turns away a picture that lands upside down.
  if (std::fabs(p[0].y - p[1].y) > eps || std::fabs(p[3].y - p[2].y) > eps || std::fabs(p[0].x - p[3].x) > eps ||
      std::fabs(p[1].x - p[2].x) > eps || !(p[0].y > p[3].y))
    return false;
  const float top = p[3].y, height = p[0].y - p[3].y;
  float first = static_cast<float>(tex->opaqueRowsFirst()) / static_cast<float>(tex->height());
  float end = static_cast<float>(tex->opaqueRowsEnd()) / static_cast<float>(tex->height());
  // Mirrored rows swap ends: a band from 0.2 to 0.6 becomes 0.4 to 0.8. flipX needs nothing, since
  // opaque rows span the full width.
  if (flipY) {
    const float f = 1 - end;
    end = 1 - first;
    first = f;
  }
  // A pixel in from every edge: sampling and smoothing never reach past the opaque rows there.
  const float x0 = std::min(p[0].x, p[1].x) + 1, x1 = std::max(p[0].x, p[1].x) - 1;
  const float y0 = top + first * height + 1, y1 = top + end * height - 1;
  if (!(x1 > x0 && y1 > y0)) return false;
  out = {x0, y0, x1 - x0, y1 - y0};
  return true;
}

}  // namespace engine
