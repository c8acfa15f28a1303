/*
 * Lets each finger drag a physics body by hinging it to a small helper object that chases the
 * finger. Update opens a record in drags when a touch lands on a suitable collider, and closes it
 * when the touch ends. FixedUpdate only sets the helper's velocity, and the hinge pulls the body
 * along. Each record holds what its drag must undo, so endings should go through EndDrag, which
 * restores the body, removes the helper and tells the listeners.
 */
#include "game/drag/drag_rigid_body_2d.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/scene_file.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/physics/physics2d.h"

namespace zoravel {

using namespace engine;

ZV_COMPONENT(DragRigidBody2D) {
  t.field("draggableLayers", &DragRigidBody2D::draggableLayers);
  t.field("dragDamping", &DragRigidBody2D::dragDamping);
  t.field("freezeRotation", &DragRigidBody2D::freezeRotation);
  t.field("snapToCenter", &DragRigidBody2D::snapToCenter);
  t.field("snapSpeed", &DragRigidBody2D::snapSpeed);
  t.field("relativeToRigidbody", &DragRigidBody2D::relativeToRigidbody);
}

namespace {
// The type must match exactly, so a class derived from CircleCollider2D does not count as a
// circle.
bool IsCircle(const Collider2D* c) { return c && typeid(*c) == typeid(CircleCollider2D); }
}  // namespace

Camera* DragRigidBody2D::camera() const { return GetComponent<Camera>(); }

void DragRigidBody2D::Start() {
  drags.clear();
  // Steer divides by this value, so it must not stay 0.
  if (dragDamping == 0) {
    Log::Warn("Drag damping is set to 0! This is unsupported behavior. Setting dragDamping to 1...");
    dragDamping = 1;
  } else if (dragDamping < 0) {
    Log::Warn("DragRigidBody2D on \"", object().name, "\": dragDamping is negative (", dragDamping,
              "); dragged objects will run away from the finger");
  }
  if (draggableLayers.Contains(0) || !draggableLayers.Contains(8))
    Log::Warn("DragRigidBody2D on \"", object().name, "\": draggableLayers should hold layer 8 and not layer 0");
  if (SceneFile::LoadTemplate(kTemplateName)) {
    dragTemplate.name = kTemplateName;
  } else {
    // The empty name is the sign StartDrag checks before it makes anything.
    dragTemplate.name.clear();
    Log::Warn("DragRigidBody2D: the template \"", kTemplateName, "\" is missing; nothing can be dragged");
  }
  if (!camera()) Log::Warn("DragRigidBody2D on \"", object().name, "\" has no camera on its object; nothing can be dragged");
  setUp_ = true;
}

// Circles do not hide what lies behind them: the first hit of another shape wins. Only when there
// is none does the plain raycast answer, possibly with a circle, which Update then turns down.
Collider2D* DragRigidBody2D::HitTest(Vec2 screenPoint) const {
  Camera* cam = camera();
  if (!cam || !Screen::HasArea()) return nullptr;
  Camera::Ray ray = cam->ScreenPointToRay(screenPoint);
  Vec2 origin = ray.origin.xy(), dir = ray.direction.xy();
  // With the level camera looking straight ahead the direction is zero: the colliders under the point.
  for (const RaycastHit2D& h : Physics2D::RaycastAll(origin, dir, Physics2D::kInfinity, draggableLayers))
    if (!IsCircle(h.collider)) return h.collider;
  return Physics2D::Raycast(origin, dir, Physics2D::kInfinity, draggableLayers).collider;
}

void DragRigidBody2D::Update() {
  const std::vector<Touch> touches = Input::touches();  // handlers may not change them, but be safe
  for (const Touch& t : touches) {
    auto rec = drags.find(t.fingerId);
    if (t.phase == TouchPhase::Began && rec == drags.end()) {
      Collider2D* hit = HitTest(t.position);
      if (!hit || !hit->attachedRigidbody()) continue;
      if (IsCircle(hit)) continue;  // a touch that begins on a circle never drags
      StartDrag(t, *hit);
    } else if (t.phase == TouchPhase::Moved && rec != drags.end()) {
      // This only tells the object about the move; the motion itself comes from FixedUpdate.
      if (Object* o = rec->second.draggedTransform.get()) o->SendMessage("OnMovingDrag", t.position);
    } else if ((t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) && rec != drags.end()) {
      // A cancelled touch ends its drag like a lifted one: nothing stays pinned to a finger that is gone.
      EndDrag(t.fingerId);
    }
  }
}

void DragRigidBody2D::StartDrag(const Touch& touch, Collider2D& hit) {
  Camera* cam = camera();
  Rigidbody2D* body = hit.attachedRigidbody();
  if (!cam || !body || dragTemplate.empty()) return;
  Object& dragged = body->object();

  DragInfo info;
  info.fingerId = touch.fingerId;
  info.draggedTransform = &dragged;
  info.draggedRigidbody = body;
  info.oldConstraints = body->constraints;
  // A second finger on the same body: the flags to restore are those from before the first grab.
  for (const auto& [id, other] : drags)
    if (other.draggedRigidbody == Handle<Rigidbody2D>(body)) {
      info.oldConstraints = other.oldConstraints;
      break;
    }
  Vec3 world = cam->ScreenToWorldPoint({touch.position.x, touch.position.y, 0});
  // Kept in the body's local space, so the hinge stays on the touched spot as the body turns.
  info.localPickOffset = dragged.transform().InverseTransformPoint(world);

  Object* dragObject = World::Get().Instantiate(dragTemplate.name, world, dragged.transform().rotation());
  HingeJoint2D* joint = dragObject ? dragObject->GetComponent<HingeJoint2D>() : nullptr;
  if (!joint || !dragObject->GetComponent<Rigidbody2D>()) {
    Log::Warn("DragRigidBody2D: the template \"", dragTemplate.name, "\" needs a Rigidbody2D and a HingeJoint2D");
    if (dragObject) World::Get().Destroy(dragObject);
    return;
  }
  // Must come after oldConstraints is taken, or the freeze would be saved as the state to restore.
  if (freezeRotation) body->SetFreezeRotation(true);
  // Turned off first, so that the anchor set by hand below is the one that holds.
  joint->autoConfigureConnectedAnchor = false;
  joint->anchor = {0, 0};
  joint->connectedAnchor = {info.localPickOffset.x, info.localPickOffset.y};
  joint->connectedBody = body;
  info.draggedJoint = joint;
  info.dragObject = dragObject;
  // Stored before the messages go out, so a handler already finds the drag on record.
  drags[touch.fingerId] = info;

  // A handler may destroy the dragged object, so the handle is asked again before each later
  // message.
  Handle<Object> draggedHandle(&dragged);
  dragged.SendMessage("OnStartDrag");
  if (World::Get().Find("ReceiverObject"))
    if (Object* d = draggedHandle.get()) object().SendMessage("OnStartDrag", d, true);
  if (Object* d = draggedHandle.get()) d->SendMessage("OnStartDragPosition", touch.position);
}

void DragRigidBody2D::EndDrag(int fingerId) {
  auto it = drags.find(fingerId);
  if (it == drags.end()) return;
  DragInfo info = it->second;
  // The record is copied and erased before any message is sent, so a handler that ends the same
  // finger's drag again finds nothing to do.
  drags.erase(it);
  if (Rigidbody2D* body = info.draggedRigidbody.get()) {
    bool stillHeld = false;
    for (const auto& [id, other] : drags) stillHeld = stillHeld || other.draggedRigidbody == info.draggedRigidbody;
    // With two fingers on one body, lifting the first leaves the body's constraints alone; lifting
    // the second restores the flags from before the first grab.
    if (!stillHeld) body->SetConstraints(info.oldConstraints);
  }
  if (Object* o = info.dragObject.get()) World::Get().Destroy(o);
  if (Object* o = info.draggedTransform.get()) o->SendMessage("OnStopDrag");
  object().SendMessage("OnStopDrag");
}

void DragRigidBody2D::FixedUpdate() {
  if (!setUp_) return;
  for (const Touch& t : Input::touches()) {
    // A resting finger steers too: the helper may still be on its way, and its velocity must drop
    // as it arrives.
    if (t.phase != TouchPhase::Moved && t.phase != TouchPhase::Stationary) continue;
    auto it = drags.find(t.fingerId);
    if (it != drags.end()) Steer(it->second, t);
  }
}

void DragRigidBody2D::Steer(DragInfo& info, const Touch& touch) {
  HingeJoint2D* joint = info.draggedJoint.get();
  Object* dragObject = info.dragObject.get();
  Camera* cam = camera();
  // A broken or lost joint steers nothing; the drag still ends normally.
  if (!joint || !dragObject || !cam) return;
  Rigidbody2D* body = dragObject->GetComponent<Rigidbody2D>();
  if (!body) return;
  if (!Screen::HasArea()) {
    body->SetVelocity({0, 0});  // no screen to measure against (minimised): hold still
    return;
  }
  if (snapToCenter) {
    // The share of the remaining distance covered in this step: a speed of 5 with steps of 0.02 s
    // closes a tenth of it each time. The upper limit keeps a high speed from overshooting the
    // centre.
    float t = std::clamp(snapSpeed * Time::fixedDeltaTime, 0.0f, 1.0f);
    joint->connectedAnchor = joint->connectedAnchor + (Vec2{0, 0} - joint->connectedAnchor) * t;
  }
  Vec3 s = cam->WorldToScreenPoint(dragObject->transform().position());
  Vec2 p = touch.position;
  // The gap is measured in screen pixels, but the depth counts in its length and so slows the
  // pull. With a gap of (30, 40) and a damping of 10, k is 5: at depth 0 the direction is (0.6,
  // 0.8) and the velocity (3, 4); at depth 120 the length is 130 and the velocity about (1.15,
  // 1.54).
  Vec3 d{p.x - s.x, p.y - s.y, -s.z};
  float len = d.Length();
  // With almost no distance left the direction becomes zero, which avoids dividing by zero.
  Vec3 u = len > 0.00001f ? d / len : Vec3{};
  float k = (p - Vec2{s.x, s.y}).Length() / dragDamping;
  Vec2 v{u.x * k, u.y * k};
  // Adding the reference body's velocity makes the helper move along with it, and the pull toward
  // the finger comes on top.
  if (Rigidbody2D* rel = relativeToRigidbody.get()) v += rel->velocity();
  if (!std::isfinite(v.x) || !std::isfinite(v.y)) v = {};
  body->SetVelocity(v);
}

void DragRigidBody2D::OnApplicationResume() {
  if (!setUp_) return;
  // Every drag ends, lowest finger first.
  std::vector<int> fingers;
  // The ids are copied first because EndDrag erases from drags, which must not happen while
  // looping over it.
  for (const auto& [id, info] : drags) fingers.push_back(id);
  for (int id : fingers) EndDrag(id);
  drags.clear();
}

void DragRigidBody2D::OnDestroy() {
  // The helpers are objects of their own, so they would outlive this component if they were not
  // destroyed here.
  for (auto& [id, info] : drags)
    if (Object* o = info.dragObject.get()) World::Get().Destroy(o);
  drags.clear();
}

}  // namespace zoravel
