/*
 * Turns the points into a ribbon of triangles in pixel space: two vertices per point, one on each
 * side, and two triangles per segment. The box and the drawing both place points through World.
 */
#include "engine/render/line_renderer.h"

#include <algorithm>

#include "engine/core/registry.h"
#include "engine/render/drawable_fields.h"
#include "engine/render/draw.h"

namespace engine {

ZV_COMPONENT(LineRenderer) {
  t.field("positions", &LineRenderer::positions);
  t.field("startWidth", &LineRenderer::startWidth);
  t.field("endWidth", &LineRenderer::endWidth);
  t.field("startColor", &LineRenderer::startColor);
  t.field("endColor", &LineRenderer::endColor);
  t.field("useWorldSpace", &LineRenderer::useWorldSpace);
  t.field("loop", &LineRenderer::loop);
  AddDrawableFields(t);
}

Vec3 LineRenderer::World(size_t i) const {
  return useWorldSpace ? positions[i] : transform().TransformPoint(positions[i]);
}

Bounds LineRenderer::bounds() const {
  if (positions.empty()) return {transform().position(), {}};
  Vec3 lo = World(0), hi = lo;
  for (size_t i = 1; i < positions.size(); ++i) {
    Vec3 p = World(i);
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  // Half the larger width is added in x and y, since the strip reaches that far to each side.
  float w = std::max(startWidth, endWidth) / 2;
  return {(lo + hi) * 0.5f, (hi - lo) * 0.5f + Vec3{w, w, 0}};
}

void LineRenderer::Draw(const View& view) {
  const size_t n = positions.size();
  if (n < 2) return;
  std::vector<Vec2> pts;
  pts.reserve(n + 1);
  for (size_t i = 0; i < n; ++i) pts.push_back(view.ToPixel(World(i)));
  // Repeating the first point closes the strip; the repeat takes endWidth and endColor.
  if (loop) pts.push_back(pts.front());
  const size_t m = pts.size();
  const float ppu = view.pixelsPerUnit();
  std::vector<DrawVertex> v;
  std::vector<int> idx;
  v.reserve(m * 2);
  for (size_t i = 0; i < m; ++i) {
    // Goes by point number, not by length: three points give 0, 0.5 and 1. Having at least two
    // points keeps the divisor above zero.
    float t = static_cast<float>(i) / static_cast<float>(m - 1);
    float half = Lerp(startWidth, endWidth, t) * ppu / 2;
    Color c = Color::Lerp(startColor, endColor, t);
    // The joint's normal: the average of the neighbouring segments' normals.
    Vec2 dir = (pts[std::min(i + 1, m - 1)] - pts[i > 0 ? i - 1 : 0]).Normalized();
    // dir turned a quarter: (1, 0) with half 3 gives (0, 3).
    Vec2 normal{-dir.y * half, dir.x * half};
    v.push_back({pts[i] + normal, c, {}});
    v.push_back({pts[i] - normal, c, {}});
    if (i + 1 < m) {
      int a = static_cast<int>(2 * i);
      // a and a + 1 are this point's two sides, a + 2 and a + 3 the next one's.
      idx.insert(idx.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
    }
  }
  Draw::Triangles(v, idx);
}

}  // namespace engine
