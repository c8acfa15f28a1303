/*
 * Turns finger or mouse travel into camera moves and lets the camera coast after release. Update
 * picks one input handler per frame; both feed PanCamera, which moves the camera, clamps its
 * height and leaves a velocity behind. A release raises _underInertia, and Update then spends that
 * velocity. _curPosition has to be refreshed after each move, because the next velocity is
 * measured from it.
 */
#include "game/camera/camera_handler.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/input/screen.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "game/app/global_vars.h"

namespace zoravel {

using namespace engine;

ZV_COMPONENT(CameraHandler) {
  t.field("draggableLayers", &CameraHandler::draggableLayers);
  t.field("BoundsY", &CameraHandler::BoundsY);
  t.field("cam", &CameraHandler::cam);
  t.field("SmoothTime", &CameraHandler::SmoothTime);
  t.field("VelocityMultiplierX", &CameraHandler::VelocityMultiplierX);
  t.field("VelocityMultiplierY", &CameraHandler::VelocityMultiplierY);
  t.field("ClampVelocityX", &CameraHandler::ClampVelocityX);
  t.field("ClampVelocityY", &CameraHandler::ClampVelocityY);
}

namespace {
// typeid compares the exact dynamic type, so a class derived from CircleCollider2D does not count
// as a circle.
bool IsCircle(const Collider2D* c) { return c && typeid(*c) == typeid(CircleCollider2D); }
Vec3 Flat(Vec2 p) { return {p.x, p.y, 0}; }
// A limit from the scene, taken as a size whatever its sign.
float Limit(float v, float limit) { return std::clamp(v, -std::fabs(limit), std::fabs(limit)); }
}  // namespace

Camera* CameraHandler::camera() const { return cam.get(); }

void CameraHandler::Start() {
  if (!cam) cam = GetComponent<Camera>();
  if (!cam) Log::Warn("CameraHandler on \"", object().name, "\" has no camera to move; the view will not pan");
  if (BoundsY.size() < 2)
    Log::Warn("CameraHandler on \"", object().name, "\": BoundsY needs two values; using -5 and 8");
  if (draggableLayers.Contains(0))
    Log::Warn("CameraHandler on \"", object().name, "\": draggableLayers holds layer 0; the ground will block panning");
  GlobalVars::BackgroundDraggingEnable = true;
  // Measured from where the camera stands now, so that the first pan has no spurious speed.
  if (Camera* c = camera()) _curPosition = c->transform().position();
}

Collider2D* CameraHandler::Hit2D(Vec2 screenPoint) const {
  Camera* c = camera();
  // Without a camera or a screen area nothing can be hit, and IsFree then reports the point as
  // free.
  if (!c || !Screen::HasArea()) return nullptr;
  Camera::Ray ray = c->ScreenPointToRay(screenPoint);
  const Vec2 origin = ray.origin.xy(), dir = ray.direction.xy();
  // Straight ahead the direction is zero: the colliders containing the point, sensors included.
  const std::vector<RaycastHit2D> hits = Physics2D::RaycastAll(origin, dir, Physics2D::kInfinity, draggableLayers);
  // A body behind a circle wins over the circle, so a circle lying on top does not open that body
  // to panning.
  for (const RaycastHit2D& h : hits)
    if (h.collider && !IsCircle(h.collider)) return h.collider;
  return hits.empty() ? nullptr : hits.front().collider;
}

bool CameraHandler::IsFree(Vec2 screenPoint) const {
  Collider2D* hit = Hit2D(screenPoint);
  return !hit || IsCircle(hit);
}

std::vector<Touch> CameraHandler::StartingTouches() const {
  std::vector<Touch> out;
  for (const Touch& t : Input::touches())
    if (t.phase == TouchPhase::Began && IsFree(t.position)) out.push_back(t);
  return out;
}

// A press on a draggable body adds no entry to touchesLastPosition, so sliding off the body does
// not by itself make that finger pan.
std::vector<Touch> CameraHandler::MovedTouches() const {
  std::vector<Touch> out;
  for (const Touch& t : Input::touches())
    if (t.phase == TouchPhase::Moved && touchesLastPosition.count(t.fingerId)) out.push_back(t);
  return out;
}

std::vector<Touch> CameraHandler::UppingTouches() const {
  std::vector<Touch> out;
  for (const Touch& t : Input::touches())
    if (t.phase == TouchPhase::Ended && IsFree(t.position)) out.push_back(t);
  return out;
}

void CameraHandler::RemoveUppingTouches() {
  // Only lifted fingers: a touch the system cancelled stays recorded.
  for (const Touch& t : Input::touches())
    if (t.phase == TouchPhase::Ended) touchesLastPosition.erase(t.fingerId);
}

void CameraHandler::AddLastPositionToTouches(const std::vector<Touch>& startingTouches) {
  for (const Touch& t : startingTouches) touchesLastPosition[t.fingerId] = Flat(t.position);
}

void CameraHandler::HandleTouch() {
  // Comes first so that the test at the end finds the map empty when the last recorded finger
  // lifts.
  RemoveUppingTouches();
  const std::vector<Touch> starting = StartingTouches();
  if (!starting.empty()) {
    // A new press stops the coasting. Clearing hasDragged keeps a plain tap from replaying the old
    // velocity on release, since Update returns early without it.
    _underInertia = false;
    hasDragged = false;
  }
  AddLastPositionToTouches(starting);
  const std::vector<Touch> moved = MovedTouches();
  if (!moved.empty()) {
    // Only the first moved finger pans; the others keep the position they were last seen at.
    const Touch& t = moved.front();
    const Vec3 now = Flat(t.position);
    touchesLastPosition[t.fingerId] = PanCamera(now, touchesLastPosition[t.fingerId]);
  }
  // With two recorded fingers, lifting one leaves an entry behind and the camera does not coast;
  // lifting the second over free background starts it.
  if (!UppingTouches().empty() && touchesLastPosition.empty()) _underInertia = true;
}

void CameraHandler::HandleMouse() {
  const Vec2 mouse = Input::mousePosition();
  if (Input::GetMouseButtonDown(0)) {
    // The result of the press is remembered in mouseDraggingObject, so the hold and the release
    // that follow a press on a body are ignored too.
    if (!IsFree(mouse)) {
      mouseDraggingObject = true;
      return;
    }
    mouseDraggingObject = false;
  } else if (mouseDraggingObject) {
    return;
  }
  if (Input::GetMouseButtonDown(0)) {
    lastPanPosition = Flat(mouse);
    _underInertia = false;
    hasDragged = false;
  } else if (Input::GetMouseButton(0)) {
    lastPanPosition = PanCamera(Flat(mouse), lastPanPosition);
  } else if (Input::GetMouseButtonUp(0)) {
    _underInertia = true;
  }
}

Vec3 CameraHandler::PanCamera(Vec3 newPanPosition, Vec3 lastPan) {
  Camera* c = camera();
  if (!c) return newPanPosition;
  const Vec3 old = _curPosition;
  hasDragged = true;
  // The finger's travel as a share of the view's width and height, reversed so that the
  // landscape follows the finger.
  const float pw = static_cast<float>(Screen::width) * c->viewport.width;
  const float ph = static_cast<float>(Screen::height) * c->viewport.height;
  const Vec3 travel = lastPan - newPanPosition;
  // Dragging 100 pixels to the right on a view 1000 pixels wide gives d.x = -0.1, which moves the
  // camera 2 units to the left. A view of zero size gives no movement instead of a division by
  // zero.
  const Vec2 d{pw > 0 ? travel.x / pw : 0, ph > 0 ? travel.y / ph : 0};
  GlobalVars::returnToBoatDisabled = true;
  c->transform().Translate({d.x * PanSpeed, d.y * PanSpeed, 0});
  _curPosition = ClampCameraPosition();
  // Measured from the clamped position, so pushing on against a height limit leaves no vertical
  // speed. With the defaults a move of 2 units in x gives 2 * 0.8 = 1.6 per frame, within the
  // limit of 3.
  _velocity.x = Limit((_curPosition.x - old.x) * VelocityMultiplierX, ClampVelocityX);
  _velocity.y = Limit((_curPosition.y - old.y) * VelocityMultiplierY, ClampVelocityY);
  _velocity.z = _curPosition.z - old.z;
  return newPanPosition;
}

// Returns the position in force after the clamp, which the callers store in _curPosition; without
// a camera it is the origin.
Vec3 CameraHandler::ClampCameraPosition() {
  Camera* c = camera();
  if (!c) return {};
  Vec3 p = c->transform().position();
  if (p.y <= lowY()) {
    p.y = lowY();
    c->transform().SetPosition(p);
  }
  if (p.y > highY()) {
    p.y = highY();
    c->transform().SetPosition(p);
  }
  return p;
}

void CameraHandler::ClampVelocity(Vec3& velocity) const {
  velocity.x = Limit(velocity.x, ClampVelocityX);
  velocity.y = Limit(velocity.y, ClampVelocityY);
}

void CameraHandler::Update() {
  if (!GlobalVars::BackgroundDraggingEnable) return;
  if (Input::touchSupported())
    HandleTouch();
  else
    HandleMouse();
  if (!hasDragged) return;
  // Also runs on every frame of a drag, which holds _time at 0, so a release after a drag starts a
  // full coasting period.
  if (!_underInertia || _time > SmoothTime) {
    _underInertia = false;
    _time = 0;
    return;
  }
  Camera* c = camera();
  if (!c) return;
  c->transform().Translate(_velocity);
  _curPosition = ClampCameraPosition();
  // The braking grows with time: at 0.25 seconds a frame keeps 75% of the velocity, and from 1
  // second on it keeps none. Raising SmoothTime above 1 therefore does not lengthen the visible
  // glide.
  _velocity = _velocity * (1 - std::clamp(_time, 0.0f, 1.0f));
  _time += Time::smoothDeltaTime;
}

}  // namespace zoravel
