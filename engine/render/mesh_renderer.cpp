/*
 * Draws an indexed triangle mesh, tinted and optionally textured, and reports its world box. Draw
 * checks the indices through valid on every call, since the public arrays can change between
 * frames.
 */
#include "engine/render/mesh_renderer.h"

#include <algorithm>

#include "engine/core/registry.h"
#include "engine/render/drawable_fields.h"
#include "engine/render/draw.h"

namespace engine {

ZV_COMPONENT(MeshRenderer) {
  t.field("vertices", &MeshRenderer::vertices);
  t.field("colors", &MeshRenderer::colors);
  t.field("uv", &MeshRenderer::uv);
  t.field("triangles", &MeshRenderer::triangles);
  t.field("color", &MeshRenderer::color);
  t.field("sprite", &MeshRenderer::sprite);
  AddDrawableFields(t);
}

bool MeshRenderer::valid() const {
  // An empty list passes; Draw tests for that separately.
  if (triangles.size() % 3 != 0) return false;
  for (int i : triangles)
    if (i < 0 || static_cast<size_t>(i) >= vertices.size()) return false;
  return true;
}

Bounds MeshRenderer::bounds() const {
  // Returns early because vertices[0] below needs at least one vertex.
  if (vertices.empty()) return {transform().position(), {}};
  const Transform& t = transform();
  Vec3 lo = t.TransformPoint(vertices[0]), hi = lo;
  for (const Vec3& v : vertices) {
    Vec3 p = t.TransformPoint(v);
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

void MeshRenderer::Draw(const View& view) {
  if (vertices.empty() || triangles.empty() || !valid()) return;
  // A texture given to SetTexture wins over the sprite's name.
  std::shared_ptr<Texture> tex = texture_;
  if (!tex && !sprite.empty()) tex = SpriteCache::Get(sprite, view.height);
  // A sprite that yields no texture draws nothing rather than plain coloured triangles.
  if (!tex && !sprite.empty()) return;
  const Transform& t = transform();
  // The object's placement once, then each vertex by the three axes.
  Vec3 o = t.TransformPoint({0, 0, 0});
  // Holds only for an affine transform; four TransformPoint calls then serve any number of
  // vertices.
  Vec3 ax = t.TransformPoint({1, 0, 0}) - o, ay = t.TransformPoint({0, 1, 0}) - o, az = t.TransformPoint({0, 0, 1}) - o;
  std::vector<DrawVertex> v(vertices.size());
  for (size_t i = 0; i < vertices.size(); ++i) {
    const Vec3& l = vertices[i];
    Vec3 w = o + ax * l.x + ay * l.y + az * l.z;
    Color c = i < colors.size() ? colors[i] : Color::white();
    // The second texture coordinate is flipped: 0.25 becomes 0.75.
    v[i] = {view.ToPixel(w), {c.r * color.r, c.g * color.g, c.b * color.b, c.a * color.a},
            i < uv.size() ? Vec2{uv[i].x, 1 - uv[i].y} : Vec2{}};
  }
  Draw::Triangles(v, triangles, tex.get());
}

}  // namespace engine
