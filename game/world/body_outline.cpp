#include "game/world/body_outline.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/physics/collider2d.h"
#include "engine/physics/polygon_split.h"

namespace zoravel {

using engine::Vec2;

namespace {

// Twice the signed area of the turn a -> b -> c (positive: to the left).
float Turn(Vec2 a, Vec2 b, Vec2 c) { return (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x); }

// Whether the closed outline turns only one way (straight runs allowed, no spike or repeated
// point) and turns somewhere.
bool Convex(const std::vector<Vec2>& p) {
  const size_t n = p.size();
  bool left = false, right = false;
  for (size_t k = 0; k < n; ++k) {
    const Vec2 a = p[k], b = p[(k + 1) % n], c = p[(k + 2) % n];
    const float t = Turn(a, b, c);
    // Straight on is a straight run; straight back a spike.
    if (t == 0 && (b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y) <= 0) return false;
    left = left || t > 0;
    right = right || t < 0;
  }
  return left != right;
}

// The two pieces joined along the side they share (a -> b in `one`, b -> a in `other`), or empty
// when they share none.
std::vector<Vec2> Joined(const std::vector<Vec2>& one, const std::vector<Vec2>& other) {
  const size_t n = one.size(), m = other.size();
  for (size_t i = 0; i < n; ++i) {
    const Vec2 a = one[i], b = one[(i + 1) % n];
    for (size_t j = 0; j < m; ++j) {
      if (!(other[j] == b && other[(j + 1) % m] == a)) continue;
      // One from b round to a, then the other's points between a and b.
      std::vector<Vec2> out;
      for (size_t k = 0; k < n; ++k) out.push_back(one[(i + 1 + k) % n]);
      for (size_t k = 2; k < m; ++k) out.push_back(other[(j + k) % m]);
      return out;
    }
  }
  return {};
}

}  // namespace

std::vector<std::vector<Vec2>> BodyOutline::JoinConvex(std::vector<std::vector<Vec2>> pieces) {
  // Neighbours are joined as long as the join stays convex: a concave outline cut into triangles
  // (a boat's hull into eight) comes back in a few pieces (its hull and two tips), which cover
  // the same ground, so that fewer pieces are looked at for every segment.
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t i = 0; i < pieces.size() && !joined; ++i)
      for (size_t j = i + 1; j < pieces.size() && !joined; ++j) {
        std::vector<Vec2> both = Joined(pieces[i], pieces[j]);
        if (both.empty() || !Convex(both)) continue;
        pieces[i] = std::move(both);
        pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(j));
        joined = true;
      }
  }
  return pieces;
}

void BodyOutline::Add(const Vec2* local, size_t count, const engine::Collider2D& c, float radius) {
  if (count == 0) return;
  const engine::Transform& t = c.transform();
  Piece p;
  p.first = static_cast<int>(points_.size());
  p.count = static_cast<int>(count);
  p.radius = radius;
  if (t.parent()) {
    for (size_t k = 0; k < count; ++k) points_.push_back(t.TransformPoint({local[k].x, local[k].y, 0}).xy());
  } else {
    // An object at the top of the scene: TransformPoint's own sum, with its settings read once.
    const engine::Vec3 at = t.localPosition(), scale = t.localScale();
    const engine::Quat turn = t.localRotation();
    for (size_t k = 0; k < count; ++k)
      points_.push_back((at + turn * engine::Vec3::Scale(scale, {local[k].x, local[k].y, 0})).xy());
  }
  pieces_.push_back(p);
}

BodyOutline::Kind BodyOutline::KindOf(const engine::Collider2D& c) {
  // A collider keeps its kind for life, and its id is its own for life.
  if (kindOf_ == c.id()) return kind_;
  kind_ = dynamic_cast<const engine::PolygonCollider2D*>(&c) ? Kind::Polygon
          : dynamic_cast<const engine::BoxCollider2D*>(&c)   ? Kind::Box
          : dynamic_cast<const engine::CircleCollider2D*>(&c) ? Kind::Circle
          : dynamic_cast<const engine::EdgeCollider2D*>(&c)   ? Kind::Edge
                                                              : Kind::Unknown;
  kindOf_ = c.id();
  return kind_;
}

bool BodyOutline::ConvexPieces(const engine::PolygonCollider2D& poly) {
  if (poly.points.size() > engine::PolygonCollider2D::kMaxOutlinePoints) return false;  // the physics gives it no shape
  // Split again only when the outline changed, bit for bit (looked at in place: no copy for a kept one).
  const bool same = read_.size() == poly.points.size() && std::memcmp(&readOffset_, &poly.offset, sizeof(Vec2)) == 0 &&
                    (read_.empty() || std::memcmp(read_.data(), poly.points.data(), read_.size() * sizeof(Vec2)) == 0);
  if (!same) {
    read_ = poly.points;
    readOffset_ = poly.offset;
    std::vector<Vec2> outline;
    for (Vec2 p : poly.points) outline.push_back(p + poly.offset);
    convex_ = JoinConvex(engine::SplitIntoConvex(outline));
    convexPoints_ = 0;
    for (const auto& piece : convex_) convexPoints_ += piece.size();
  }
  return true;
}

bool BodyOutline::Read(const engine::Collider2D& c) {
  points_.clear();
  pieces_.clear();
  const engine::Vec3 s3 = c.transform().lossyScale();
  const float scale = std::max(std::fabs(s3.x), std::fabs(s3.y));
  switch (KindOf(c)) {
    case Kind::Polygon:
      if (ConvexPieces(static_cast<const engine::PolygonCollider2D&>(c)))
        for (const auto& piece : convex_) Add(piece.data(), piece.size(), c, kSkin);
      return true;
    case Kind::Box: {
      const auto& box = static_cast<const engine::BoxCollider2D&>(c);
      const float hx = box.size.x / 2, hy = box.size.y / 2;
      const Vec2 o = box.offset;
      const Vec2 corners[] = {o + Vec2{-hx, -hy}, o + Vec2{hx, -hy}, o + Vec2{hx, hy}, o + Vec2{-hx, hy}};
      Add(corners, 4, c, box.edgeRadius > 0 ? box.edgeRadius * scale : kSkin);
      return true;
    }
    case Kind::Circle: {
      const auto& circle = static_cast<const engine::CircleCollider2D&>(c);
      const float r = circle.radius * scale;
      if (r > 1e-5f) Add(&circle.offset, 1, c, r);
      return true;
    }
    case Kind::Edge: {
      const auto& edge = static_cast<const engine::EdgeCollider2D&>(c);
      for (size_t i = 0; i + 1 < edge.points.size(); ++i) {
        const Vec2 ends[] = {edge.points[i] + edge.offset, edge.points[i + 1] + edge.offset};
        Add(ends, 2, c, kSkin);
      }
      return true;
    }
    case Kind::Unknown: break;
  }
  return false;
}

bool BodyOutline::ReadMoved(const engine::Collider2D& c, Vec2 pivot, float radians, Vec2 shift) {
  const engine::Transform& t = c.transform();
  const engine::Quat q = t.localRotation();
  if (t.parent() || q.x != 0 || q.y != 0) {
    const bool known = Read(c);
    Move(pivot, radians, shift);
    return known;
  }
  points_.clear();
  pieces_.clear();
  // The object's turn about z (what its rotation does to a point in the plane), its scale, then
  // the turn about the pivot and the shift: one matrix and one offset for every point.
  const engine::Vec3 at = t.localPosition(), s3 = t.localScale();
  const float qc = 1 - 2 * q.z * q.z, qs = 2 * q.w * q.z;
  const float mc = std::cos(radians), ms = std::sin(radians);
  const float tc = mc * qc - ms * qs, ts = ms * qc + mc * qs;  // both turns
  const float axx = tc * s3.x, axy = -ts * s3.y, ayx = ts * s3.x, ayy = tc * s3.y;
  const Vec2 d{at.x - pivot.x, at.y - pivot.y};
  const Vec2 o = pivot + Vec2{mc * d.x - ms * d.y, ms * d.x + mc * d.y} + shift;
  const float scale = std::max(std::fabs(s3.x), std::fabs(s3.y));
  // The pieces' points are written in place into a list sized once for all of them.
  Vec2* out = nullptr;
  auto add = [&](const Vec2* local, size_t count, float radius) {
    if (count == 0) return;
    pieces_.push_back({static_cast<int>(out - points_.data()), static_cast<int>(count), radius});
    for (size_t k = 0; k < count; ++k, ++out) {
      const Vec2 l = local[k];
      *out = {o.x + (axx * l.x + axy * l.y), o.y + (ayx * l.x + ayy * l.y)};
    }
  };
  switch (KindOf(c)) {
    case Kind::Polygon:
      if (ConvexPieces(static_cast<const engine::PolygonCollider2D&>(c))) {
        points_.resize(convexPoints_);
        out = points_.data();
        for (const auto& piece : convex_) add(piece.data(), piece.size(), kSkin);
      }
      return true;
    case Kind::Box: {
      const auto& box = static_cast<const engine::BoxCollider2D&>(c);
      const float hx = box.size.x / 2, hy = box.size.y / 2;
      const Vec2 b = box.offset;
      const Vec2 corners[] = {b + Vec2{-hx, -hy}, b + Vec2{hx, -hy}, b + Vec2{hx, hy}, b + Vec2{-hx, hy}};
      points_.resize(4);
      out = points_.data();
      add(corners, 4, box.edgeRadius > 0 ? box.edgeRadius * scale : kSkin);
      return true;
    }
    case Kind::Circle: {
      const auto& circle = static_cast<const engine::CircleCollider2D&>(c);
      const float r = circle.radius * scale;
      if (r > 1e-5f) {
        points_.resize(1);
        out = points_.data();
        add(&circle.offset, 1, r);
      }
      return true;
    }
    case Kind::Edge: {
      const auto& edge = static_cast<const engine::EdgeCollider2D&>(c);
      points_.resize(edge.points.size() > 1 ? 2 * (edge.points.size() - 1) : 0);
      out = points_.data();
      for (size_t i = 0; i + 1 < edge.points.size(); ++i) {
        const Vec2 ends[] = {edge.points[i] + edge.offset, edge.points[i + 1] + edge.offset};
        add(ends, 2, kSkin);
      }
      return true;
    }
    case Kind::Unknown: break;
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
