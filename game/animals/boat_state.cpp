/*
 * Tracks whether the boat is carried and rights it frame by frame during that time. Drag messages
 * flip the flag, and both letting go and freezing clear the body's motion.
 */
#include "game/animals/boat_state.h"

#include "engine/core/registry.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/drawable.h"

namespace zoravel {

using namespace engine;

ZV_COMPONENT(BoatState) {
  t.method("OnStartDrag", &BoatState::OnStartDrag);
  t.method("OnStopDrag", &BoatState::OnStopDrag);
  t.method("DisableDrag", &BoatState::DisableDrag);
  t.method("EnableDrag", &BoatState::EnableDrag);
}

void BoatState::Update() {
  if (!isDragging) return;
  // Covers 5% of the remaining tilt: 40 degrees become 38, then 36.1.
  transform().SetRotation(Quat::Slerp(transform().rotation(), Quat::identity(), kUprightShare));
}

void BoatState::OnStartDrag() { isDragging = true; }

void BoatState::OnStopDrag() {
  isDragging = false;
  if (auto* body = GetComponent<Rigidbody2D>()) {
    body->SetVelocity({0, 0});
    body->SetAngularVelocity(0);
  }
}

void BoatState::DisableDrag() {
  object().layer = 0;
  if (auto* body = GetComponent<Rigidbody2D>()) {
    body->SetBodyType(RigidbodyType2D::Kinematic);
    // A kinematic body keeps moving at its last velocity, so both speeds are zeroed to hold it
    // still.
    body->SetVelocity({0, 0});
    body->SetAngularVelocity(0);
  }
  if (auto* r = GetComponent<Drawable>()) r->sortingOrder = 0;
}

void BoatState::EnableDrag() { object().layer = kDraggableLayer; }

}  // namespace zoravel
