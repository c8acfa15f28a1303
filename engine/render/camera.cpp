/*
 * Converts between viewport, screen and world space for orthographic cameras, finds the main
 * camera, and works out the view a renderer draws with. Screen conversions go through the viewport
 * ones, which scale by orthographicSize and aspect() and then apply the transform's rotation and
 * position. View::Make does the matching sums for an output of a given size and reports whether
 * the result can be drawn.
 */
#include "engine/render/camera.h"

#include <cmath>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/render/view.h"

namespace engine {

ZV_COMPONENT(Camera) {
  t.field("orthographicSize", &Camera::orthographicSize);
  t.field("backgroundColor", &Camera::backgroundColor);
  t.field("depth", &Camera::depth);
  t.field("viewport", &Camera::viewport);
  t.field("fieldOfView", &Camera::fieldOfView);
  t.field("cullingMask", &Camera::cullingMask);
  t.field("nearClipPlane", &Camera::nearClipPlane);
  t.field("farClipPlane", &Camera::farClipPlane);
}

bool View::Make(const Camera& c, int outW, int outH, View& v) {
  v.camera = &c;
  v.x = c.viewport.x * static_cast<float>(outW);
  v.width = c.viewport.width * static_cast<float>(outW);
  v.height = c.viewport.height * static_cast<float>(outH);
  // Viewport rectangles count y from the bottom, views from the top. With y 0, height 0.5 and outH
  // 1080 the view starts at row 540, the lower half.
  v.y = (1 - c.viewport.y - c.viewport.height) * static_cast<float>(outH);
  // Written as a negated test so that NaN sizes are refused along with zero and negative ones.
  if (!(v.width > 0 && v.height > 0 && c.orthographicSize > 0)) return false;
  const Transform& t = c.transform();
  v.position = t.position();
  Quat r = t.rotation();
  v.rotated = !(r == Quat::identity());
  v.inverseRotation = r.Inverse();
  v.forward = r * Vec3{0, 0, 1};
  v.halfHeight = c.orthographicSize;
  v.halfWidth = c.orthographicSize * v.width / v.height;
  return std::isfinite(v.halfWidth) && std::isfinite(v.position.x) && std::isfinite(v.position.y);
}

Camera* Camera::FindMain() {
  for (const auto& o : World::Get().objects())
    if (o && !o->destroyed() && o->activeInHierarchy() && o->tag == "MainCamera")
      if (auto* c = o->GetComponent<Camera>(); c && c->enabled()) return c;
  return nullptr;
}

Camera* Camera::main() {
  // No search has run at this starting value, so the first call looks. A null result is remembered
  // too, until the change count moves.
  static uint64_t searchedAt = ~uint64_t(0);
  static Handle<Camera> found;
  if (searchedAt != ObjectTag::changes()) {
    searchedAt = ObjectTag::changes();
    found = FindMain();
  }
  return found.get();
}

float Camera::aspect() const {
  float h = Screen::height * viewport.height;
  return h > 0 ? Screen::width * viewport.width / h : 0.0f;
}

Vec3 Camera::ViewportToWorldPoint(Vec3 v) const {
  // Maps 0..1 to -1..1, then to half extents: with size 5 and aspect 2, (1, 0.5) becomes local
  // (10, 0).
  Vec3 local{(v.x * 2 - 1) * orthographicSize * aspect(), (v.y * 2 - 1) * orthographicSize, v.z};
  const Transform& t = transform();
  return t.position() + t.rotation() * local;
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  const Transform& t = transform();
  Vec3 local = t.rotation().Inverse() * (world - t.position());
  float halfW = orthographicSize * aspect(), halfH = orthographicSize;
  // A view without extent answers 0.5, its middle, instead of dividing by zero.
  return {halfW > 0 ? (local.x / halfW + 1) / 2 : 0.5f, halfH > 0 ? (local.y / halfH + 1) / 2 : 0.5f, local.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 s) const {
  float w = Screen::width * viewport.width, h = Screen::height * viewport.height;
  if (w <= 0 || h <= 0) return transform().position();
  return ViewportToWorldPoint({(s.x - Screen::width * viewport.x) / w, (s.y - Screen::height * viewport.y) / h, s.z});
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  Vec3 v = WorldToViewportPoint(world);
  return {Screen::width * (viewport.x + v.x * viewport.width), Screen::height * (viewport.y + v.y * viewport.height), v.z};
}

Camera::Ray Camera::ScreenPointToRay(Vec2 s) const {
  // Orthographic rays are parallel, so the screen point moves the origin and leaves the direction
  // alone.
  return {ScreenToWorldPoint({s.x, s.y, nearClipPlane}), transform().rotation() * Vec3{0, 0, 1}};
}

}  // namespace engine
