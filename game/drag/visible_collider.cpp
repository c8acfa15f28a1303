/*
 * Redraws the overlay in LateUpdate from the collider's current points and the joints' current
 * bodies, so changes to either show in the next drawing. The outline is passed on in local
 * coordinates, while the joint lines and cubes are converted to world points first.
 */
#include "game/drag/visible_collider.h"

#include "engine/core/registry.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/debug_lines.h"
#include "game/drag/center_of_mass.h"
#include "game/util/component_extensions.h"

namespace zoravel {

using engine::Vec3;

ZV_COMPONENT(VisibleCollider) {}

namespace {
void Cube(Vec3 c, float edge) {
  const float h = edge / 2;
  Vec3 v[8];
  for (int i = 0; i < 8; ++i) v[i] = {c.x + ((i & 1) ? h : -h), c.y + ((i & 2) ? h : -h), c.z + ((i & 4) ? h : -h)};
  // Bits 1, 2 and 4 of a corner's index choose the + side in x, y and z, so an edge joins two
  // indices that differ in one bit. Linking only from a clear bit to a set one gives the 12 edges
  // once each: corner 5 links only to 7.
  for (int i = 0; i < 8; ++i)
    for (int bit : {1, 2, 4})
      if (!(i & bit)) engine::DebugLines::Add(v[i], v[i | bit]);
}
}  // namespace

void VisibleCollider::Start() { thisCollider = GetComponent<engine::PolygonCollider2D>(); }

void VisibleCollider::LateUpdate() {
  if (overlayEnabled) DrawOverlay();
}

void VisibleCollider::DrawOverlay() const {
  const engine::PolygonCollider2D* c = thisCollider.get();
  if (!c || c->points.empty()) return;
  const auto& pts = c->points;
  const engine::Transform& t = transform();
  auto local = [&](size_t i) { return Vec3{pts[i].x + c->offset.x, pts[i].y + c->offset.y, 0}; };
  // The loop leaves the outline open and the line after it closes it: three points give 0-1, 1-2,
  // then 2-0. The early return for an empty list keeps size() - 1 from wrapping around.
  for (size_t i = 0; i + 1 < pts.size(); ++i) OverlayUtil::DrawLocalLine(t, local(i), local(i + 1));
  OverlayUtil::DrawLocalLine(t, local(pts.size() - 1), local(0));

  const auto* mine = GetComponent<CenterOfMass>();
  for (engine::FixedJoint2D* j : object().GetComponents<engine::FixedJoint2D>()) {
    engine::Rigidbody2D* other = j->connectedBody.get();
    const auto* theirs = other ? other->object().GetComponent<CenterOfMass>() : nullptr;
    if (!mine || !theirs) return;
    Vec3 from = t.TransformPoint({mine->Center.x, mine->Center.y, 0});
    Vec3 to = other->transform().TransformPoint({theirs->Center.x, theirs->Center.y, 0});
    engine::DebugLines::Add(from, to);
    Cube(to, kCubeEdge);
  }
}

}  // namespace zoravel
