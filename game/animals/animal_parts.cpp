/*
 * Stateless helpers for the animal components: a tag lookup that takes the first match, and two
 * per-frame easing steps that move by a share of what remains, so they slow down as they near the
 * goal.
 */
#include "game/animals/animal_parts.h"

#include <algorithm>
#include <cmath>

#include "game/util/hierarchy_extensions.h"

namespace zoravel {

engine::Object* AnimalParts::FindTagged(engine::Object& animal, const std::string& tag) {
  auto found = HierarchyExtensions::FindChildrenByTag(animal, {tag});
  return found.empty() ? nullptr : found.front();
}

void AnimalParts::TurnUpright(engine::Transform& t) {
  // At 0.05 a frame, about half the tilt is left after 14 frames (0.95^14 = 0.49).
  t.SetRotation(engine::Quat::Slerp(t.rotation(), engine::Quat::identity(), kUprightPerFrame));
}

engine::Vec3 AnimalParts::SlerpVector(engine::Vec3 a, engine::Vec3 b, float t) {
  const float la = a.Length(), lb = b.Length();
  // A zero vector has no direction, and normalizing it would divide by zero.
  if (la < 1e-6f || lb < 1e-6f) return engine::Lerp(a, b, t);
  const engine::Vec3 da = a / la, db = b / lb;
  const float length = la + (lb - la) * t;
  // Rounding can push the dot product just past 1, where acos gives NaN.
  const float dot = std::clamp(engine::Vec3::Dot(da, db), -1.0f, 1.0f);
  const float angle = std::acos(dot);
  engine::Vec3 dir;
  // Near 0 and near pi the sine below approaches zero, so neither case may reach that division.
  if (angle < 1e-4f) {
    dir = engine::Lerp(da, db, t);
  } else if (angle > 3.14159f - 1e-4f) {
    // Opposite directions: turn about any axis at right angles to them.
    engine::Vec3 axis = engine::Vec3::Cross(da, {0, 0, 1});
    // A direction along z has no cross product with z, so y takes over.
    if (axis.SqrLength() < 1e-8f) axis = engine::Vec3::Cross(da, {0, 1, 0});
    axis = axis / axis.Length();
    const float phi = angle * t;
    dir = da * std::cos(phi) + engine::Vec3::Cross(axis, da) * std::sin(phi);
  } else {
    const float s = std::sin(angle);
    dir = da * (std::sin((1 - t) * angle) / s) + db * (std::sin(t * angle) / s);
  }
  const float dl = dir.Length();
  if (dl > 1e-6f) dir = dir / dl;
  return dir * length;
}

}  // namespace zoravel
