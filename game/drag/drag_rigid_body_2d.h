// The drag driver of the levels: every finger that lands on a draggable body gets its own drag
// object (a copy of the template "DragBodyTemplate": a body moved by velocity, and a hinge) pinned
// to the touched point; every physics step the drag object is steered towards its finger and the
// hinge pulls the body along. It sits on the level camera's object and announces each drag with
// messages to the dragged object (and to its own object):
//   "OnStartDrag" (no argument), "OnStartDrag" (the dragged object) to its own object when an
//   object "ReceiverObject" exists, "OnStartDragPosition" (screen position), "OnMovingDrag" (screen
//   position, frames in which the finger moved), "OnStopDrag" (to both).
#pragma once

#include <map>

#include "engine/core/field_codec.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_types.h"
#include "engine/render/camera.h"
#include "game/drag/drag_info.h"

namespace zoravel {

class DragRigidBody2D : public engine::Component {
 public:
  // Layers whose colliders can be grabbed (layer 8 in, layer 0 out).
  engine::LayerMask draggableLayers = 1 << 8;
  // Divisor of the steering speed; 0 becomes 1 at start.
  float dragDamping = 10;
  bool freezeRotation = false;
  // While dragged, the pinned point slides towards the body's own origin at `snapSpeed` per second.
  bool snapToCenter = true;
  float snapSpeed = 3;
  // Its velocity is added to the steering velocity.
  engine::Handle<engine::Rigidbody2D> relativeToRigidbody;
  // Loaded at start; empty when the template is missing (then nothing can be dragged).
  engine::TemplateRef dragTemplate;
  // The drags in progress by finger, ascending.
  std::map<int, DragInfo> drags;

  static constexpr const char* kTemplateName = "DragBodyTemplate";

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnApplicationResume() override;
  void OnDestroy() override;

  // The collider a touch at this screen point grabs (circle colliders are looked through), or
  // nullptr.
  engine::Collider2D* HitTest(engine::Vec2 screenPoint) const;

 private:
  engine::Camera* camera() const;
  void StartDrag(const engine::Touch& touch, engine::Collider2D& hit);
  void EndDrag(int fingerId);
  void Steer(DragInfo& info, const engine::Touch& touch);

  bool setUp_ = false;
};

}  // namespace zoravel
