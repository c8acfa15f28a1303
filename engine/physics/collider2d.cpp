/*
 * Turns collider settings into Box2D shapes and answers point and bounds queries from the
 * resulting fixtures. Enabling and disabling a collider hands it to PhysicsSystem or takes it
 * back. BuildShapes places the outline in the host body's frame and appends new shapes to the
 * given list. Signature records the geometric settings as plain floats, and SameSignature compares
 * the current settings with such a record, so the two must agree on order and count in each class.
 */
#include "engine/physics/collider2d.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <type_traits>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/polygon_split.h"

namespace engine {

// The shared members are declared in Collider2D, so &T::offset is a pointer to a member of the
// base. The casts make it a pointer to a member of T, the same kind as the fields each class adds
// itself. The last line leaves its semicolon to the place of use.
#define ZV_COLLIDER_FIELDS(T)                      \
  t.field("offset", static_cast<std::remove_reference_t<decltype(std::declval<T&>().offset)> T::*>(&T::offset));                   \
  t.field("isTrigger", static_cast<std::remove_reference_t<decltype(std::declval<T&>().isTrigger)> T::*>(&T::isTrigger));             \
  t.field("material", static_cast<std::remove_reference_t<decltype(std::declval<T&>().material)> T::*>(&T::material));               \
  t.field("density", static_cast<std::remove_reference_t<decltype(std::declval<T&>().density)> T::*>(&T::density))

ZV_COMPONENT(BoxCollider2D) {
  ZV_COLLIDER_FIELDS(BoxCollider2D);
  t.field("size", &BoxCollider2D::size);
  t.field("edgeRadius", &BoxCollider2D::edgeRadius);
}
ZV_COMPONENT(CircleCollider2D) {
  ZV_COLLIDER_FIELDS(CircleCollider2D);
  t.field("radius", &CircleCollider2D::radius);
}
ZV_COMPONENT(PolygonCollider2D) {
  ZV_COLLIDER_FIELDS(PolygonCollider2D);
  t.field("points", &PolygonCollider2D::points);
}
ZV_COMPONENT(EdgeCollider2D) {
  ZV_COLLIDER_FIELDS(EdgeCollider2D);
  t.field("points", &EdgeCollider2D::points);
}

void Collider2D::OnEnable() {
  // Zero means no serial yet. The number is given at the first enabling and kept through later
  // ones, so the tie-break order does not change when a collider is switched off and on.
  if (serial_ == 0) serial_ = PhysicsSystem::Get().nextSerial++;
  PhysicsSystem::Get().AddCollider(*this);
}
void Collider2D::OnDisable() { PhysicsSystem::Get().RemoveCollider(*this); }
void Collider2D::OnDestroy() {
  // Skips the removal when the collider is no longer marked as registered.
  if (registered_) PhysicsSystem::Get().RemoveCollider(*this);
}


bool Collider2D::OverlapPoint(Vec2 p) const {
  // Syncing comes before fixtures_ is read, so that the answer reflects the current settings and
  // placement. It may change the collider, hence the const_cast in a const query.
  PhysicsSystem::Get().SyncOne(const_cast<Collider2D&>(*this));
  for (b2Fixture* f : fixtures_)
    if (f->TestPoint(ToB2(p))) return true;
  return false;
}

Bounds Collider2D::bounds() const {
  PhysicsSystem::Get().SyncOne(const_cast<Collider2D&>(*this));
  bool any = false;
  b2AABB box;
  box.lowerBound.SetZero();
  box.upperBound.SetZero();
  for (b2Fixture* f : fixtures_)
    for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) {
      b2AABB a;
      const b2Shape* shape = f->GetShape();
      shape->ComputeAABB(&a, f->GetBody()->GetTransform(), i);
      // A circle is left out because its m_radius is its real size, not padding.
      if (shape->GetType() != b2Shape::e_circle && shape->m_radius == b2_polygonRadius) {
        // Box2D pads polygons and edges with a thin skin; the bounds are the shape's own (a
        // rounded box keeps its rounding).
        b2Vec2 skin(shape->m_radius, shape->m_radius);
        a.lowerBound += skin;
        a.upperBound -= skin;
      }
      // The first box replaces the zero box; combining with that one would stretch the bounds to
      // the world origin.
      if (!any) box = a;
      else box.Combine(a);
      any = true;
    }
  // Without fixtures the result is a box of zero size at the object's position.
  if (!any) return {Vec3(transform().position().xy(), 0), {}};
  b2Vec2 c = box.GetCenter(), e = box.GetExtents();
  return {{c.x, c.y, 0}, {e.x, e.y, 0}};
}

// ---- shapes ----

namespace {
// Differences below a millionth change nothing (not a number is never the same).
bool Near(float a, float b) { return std::fabs(a - b) <= 1e-6f; }
// An offset, a count and the points, as polygons and edges write them (numbers only, see
// Collider2D::SameSignature).
bool SameOutline(const float* w, size_t n, Vec2 offset, const std::vector<Vec2>& points) {
  // The layout is offset x, offset y, count, then x and y per point: 4 points make 11 values. The
  // length is tested first so that no later read goes past the record.
  if (n != 3 + 2 * points.size() || !Near(w[2], float(points.size()))) return false;
  if (!Near(w[0], offset.x) || !Near(w[1], offset.y)) return false;
  const float* at = w + 3;
  // Mostly the points are exactly as written, bit for bit: one comparison of the memory tells.
  // Otherwise each is looked at within a millionth.
  static_assert(sizeof(Vec2) == 2 * sizeof(float), "points are two floats each");
  // Identical NaN bits would pass as equal here, so callers must not ask about a record holding a
  // NaN. Zero and minus zero differ in bits and are settled by the loop.
  if (std::memcmp(at, points.data(), points.size() * sizeof(Vec2)) == 0) return true;
  for (Vec2 p : points) {
    if (!Near(at[0], p.x) || !Near(at[1], p.y)) return false;
    at += 2;
  }
  return true;
}
}  // namespace

namespace {
// A point of the collider's own outline in the host body's frame.
struct Placement {
  Vec2 scale, relPos;
  float c, s;
  // Scales, then rotates, then moves. With scale (2, 1), a quarter turn and relPos (5, 0), the
  // point (1, 0) becomes (2, 0), then (0, 2), then (5, 2).
  b2Vec2 operator()(Vec2 p) const {
    float x = p.x * scale.x, y = p.y * scale.y;
    return {relPos.x + c * x - s * y, relPos.y + s * x + c * y};
  }
};
// relAngle is in radians, unlike the degrees used by Quat.
Placement MakePlacement(Vec2 scale, Vec2 relPos, float relAngle) {
  return {scale, relPos, std::cos(relAngle), std::sin(relAngle)};
}
// Box2D refuses slivers; a piece must have some area and distinct corners.
bool UsablePolygon(const std::vector<b2Vec2>& pts) {
  if (pts.size() < 3) return false;
  float area = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    const b2Vec2& a = pts[i];
    const b2Vec2& b = pts[(i + 1) % pts.size()];
    // Sums cross products, which gives twice the signed area; the sign depends on the winding, so
    // the final test takes the absolute value.
    area += a.x * b.y - a.y * b.x;
    // The distance is squared: corners closer than 0.01 count as the same, including the last and
    // the first.
    if (b2DistanceSquared(a, b) < 1e-4f) return false;
  }
  return std::fabs(area) * 0.5f > 1e-5f;
}
// Skips an unusable outline without a message, so out may stay as it was. Added shapes are
// allocated with new and not freed here; releasing them falls to the user of the list.
void AddPolygon(const std::vector<b2Vec2>& pts, std::vector<b2Shape*>& out) {
  if (!UsablePolygon(pts) || pts.size() > b2_maxPolygonVertices) return;
  auto* s = new b2PolygonShape();
  s->Set(pts.data(), static_cast<int32>(pts.size()));
  out.push_back(s);
}
}  // namespace

void BoxCollider2D::BuildShapes(Vec2 scale, const Vec2& relPos, float relAngle, std::vector<b2Shape*>& out) const {
  Placement at = MakePlacement(scale, relPos, relAngle);
  float hx = size.x / 2, hy = size.y / 2;
  std::vector<b2Vec2> pts{at(offset + Vec2{-hx, -hy}), at(offset + Vec2{hx, -hy}), at(offset + Vec2{hx, hy}),
                          at(offset + Vec2{-hx, hy})};
  // One negative axis flips the winding; two negative axes amount to a half turn and keep it.
  if (scale.x * scale.y < 0) std::reverse(pts.begin(), pts.end());  // mirrored: keep the winding
  AddPolygon(pts, out);
  // The rounding replaces Box2D's default polygon radius and follows the larger axis: 0.1 at scale
  // (2, -3) becomes 0.3.
  if (!out.empty() && edgeRadius > 0) out.back()->m_radius = edgeRadius * std::max(std::fabs(scale.x), std::fabs(scale.y));
}
void BoxCollider2D::Signature(std::vector<float>& out) const {
  out.insert(out.end(), {offset.x, offset.y, size.x, size.y, edgeRadius});
}
bool BoxCollider2D::SameSignature(const float* w, size_t n) const {
  return n == 5 && Near(w[0], offset.x) && Near(w[1], offset.y) && Near(w[2], size.x) && Near(w[3], size.y) &&
         Near(w[4], edgeRadius);
}

void CircleCollider2D::BuildShapes(Vec2 scale, const Vec2& relPos, float relAngle, std::vector<b2Shape*>& out) const {
  Placement at = MakePlacement(scale, relPos, relAngle);
  // A circle stays a circle under uneven scale by taking the larger axis: radius 0.5 at scale (2,
  // -3) becomes 1.5. If both axes are zero, no shape is made.
  float r = radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
  if (r <= 1e-5f) return;
  auto* s = new b2CircleShape();
  s->m_p = at(offset);
  s->m_radius = r;
  out.push_back(s);
}
void CircleCollider2D::Signature(std::vector<float>& out) const { out.insert(out.end(), {offset.x, offset.y, radius}); }
bool CircleCollider2D::SameSignature(const float* w, size_t n) const {
  return n == 3 && Near(w[0], offset.x) && Near(w[1], offset.y) && Near(w[2], radius);
}

void PolygonCollider2D::BuildShapes(Vec2 scale, const Vec2& relPos, float relAngle, std::vector<b2Shape*>& out) const {
  Placement at = MakePlacement(scale, relPos, relAngle);
  // Exactly 256 points are still accepted; beyond that the list is left unchanged.
  if (points.size() > kMaxOutlinePoints) {
    Log::Warn("PolygonCollider2D on \"", object().name, "\": ", points.size(), " points is more than ", kMaxOutlinePoints,
              "; the collider has no shape");
    return;
  }
  std::vector<Vec2> outline;
  outline.reserve(points.size());
  // The offset goes in before the split, while scale and rotation are applied to the finished
  // pieces. A piece that turns out too thin is dropped without losing the others.
  for (Vec2 p : points) outline.push_back(p + offset);
  for (const auto& piece : SplitIntoConvex(outline)) {
    std::vector<b2Vec2> pts;
    for (Vec2 p : piece) pts.push_back(at(p));
    AddPolygon(pts, out);  // Box2D finds the hull, so a mirrored piece comes out wound right
  }
}
// Must keep the layout that SameOutline reads; a triangle writes 9 values.
void PolygonCollider2D::Signature(std::vector<float>& out) const {
  out.push_back(offset.x);
  out.push_back(offset.y);
  out.push_back(float(points.size()));
  for (Vec2 p : points) {
    out.push_back(p.x);
    out.push_back(p.y);
  }
}
bool PolygonCollider2D::SameSignature(const float* w, size_t n) const { return SameOutline(w, n, offset, points); }

void EdgeCollider2D::BuildShapes(Vec2 scale, const Vec2& relPos, float relAngle, std::vector<b2Shape*>& out) const {
  Placement at = MakePlacement(scale, relPos, relAngle);
  // Joins neighbouring points without closing the line, so 4 points give at most 3 segments.
  // Writing i + 1 < size() instead of subtracting from the unsigned size keeps an empty list from
  // wrapping around.
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    b2Vec2 a = at(points[i] + offset), b = at(points[i + 1] + offset);
    // Also a squared distance: segments shorter than 0.001 are left out.
    if (b2DistanceSquared(a, b) < 1e-6f) continue;
    auto* s = new b2EdgeShape();
    // Two-sided segments collide from either side, so the order of the points does not matter for
    // contacts.
    s->SetTwoSided(a, b);
    out.push_back(s);
  }
}
// Uses the same layout as the polygon, since both are compared through SameOutline.
void EdgeCollider2D::Signature(std::vector<float>& out) const {
  out.push_back(offset.x);
  out.push_back(offset.y);
  out.push_back(float(points.size()));
  for (Vec2 p : points) {
    out.push_back(p.x);
    out.push_back(p.y);
  }
}
bool EdgeCollider2D::SameSignature(const float* w, size_t n) const { return SameOutline(w, n, offset, points); }

}  // namespace engine
