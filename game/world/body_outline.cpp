#include "game/world/body_outline.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/collider2d.h"
#include "engine/physics/polygon_split.h"

namespace zoravel {

using engine::Vec2;

void BodyOutline::Add(const Vec2* local, size_t count, const engine::Collider2D& c, float radius) {
  if (count == 0) return;
  const engine::Transform& t = c.transform();
  Piece p;
  p.first = static_cast<int>(points_.size());
  p.count = static_cast<int>(count);
  p.radius = radius;
  for (size_t k = 0; k < count; ++k) points_.push_back(t.TransformPoint({local[k].x, local[k].y, 0}).xy());
  pieces_.push_back(p);
}

bool BodyOutline::Read(const engine::Collider2D& c) {
  points_.clear();
  pieces_.clear();
  const engine::Vec3 s3 = c.transform().lossyScale();
  const float scale = std::max(std::fabs(s3.x), std::fabs(s3.y));
  if (auto* poly = dynamic_cast<const engine::PolygonCollider2D*>(&c)) {
    if (poly->points.size() > engine::PolygonCollider2D::kMaxOutlinePoints) return true;  // the physics gives it no shape
    // Split again only when the outline changed (looked at in place: no copy for a kept one).
    bool same = outline_.size() == poly->points.size();
    for (size_t k = 0; same && k < outline_.size(); ++k) same = outline_[k] == poly->points[k] + poly->offset;
    if (!same) {
      outline_.clear();
      for (Vec2 p : poly->points) outline_.push_back(p + poly->offset);
      convex_ = engine::SplitIntoConvex(outline_);
    }
    for (const auto& piece : convex_) Add(piece.data(), piece.size(), c, kSkin);
    return true;
  }
  if (auto* box = dynamic_cast<const engine::BoxCollider2D*>(&c)) {
    const float hx = box->size.x / 2, hy = box->size.y / 2;
    const Vec2 o = box->offset;
    const Vec2 corners[] = {o + Vec2{-hx, -hy}, o + Vec2{hx, -hy}, o + Vec2{hx, hy}, o + Vec2{-hx, hy}};
    Add(corners, 4, c, box->edgeRadius > 0 ? box->edgeRadius * scale : kSkin);
    return true;
  }
  if (auto* circle = dynamic_cast<const engine::CircleCollider2D*>(&c)) {
    const float r = circle->radius * scale;
    if (r > 1e-5f) Add(&circle->offset, 1, c, r);
    return true;
  }
  if (auto* edge = dynamic_cast<const engine::EdgeCollider2D*>(&c)) {
    for (size_t i = 0; i + 1 < edge->points.size(); ++i) {
      const Vec2 ends[] = {edge->points[i] + edge->offset, edge->points[i + 1] + edge->offset};
      Add(ends, 2, c, kSkin);
    }
    return true;
  }
  return false;
}

void BodyOutline::Move(Vec2 pivot, float radians, Vec2 shift) {
  const float c = std::cos(radians), s = std::sin(radians);
  for (Vec2& p : points_) {
    const Vec2 d = p - pivot;
    p = pivot + Vec2{c * d.x - s * d.y, s * d.x + c * d.y} + shift;
  }
}

}  // namespace zoravel
