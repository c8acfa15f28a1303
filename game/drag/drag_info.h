// One finger's drag: the grabbed body, the drag object pinned to it, and what to restore.
#pragma once

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/math/vec.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody2d.h"

namespace zoravel {

struct DragInfo {
  int fingerId = 0;
  // The dragged object (the grabbed body's object).
  engine::Handle<engine::Object> draggedTransform;
  engine::Handle<engine::Rigidbody2D> draggedRigidbody;
  // The hinge on this drag's drag object.
  engine::Handle<engine::HingeJoint2D> draggedJoint;
  // The drag object itself, so that it goes at the end even when its joint broke.
  engine::Handle<engine::Object> dragObject;
  // The touched point in the dragged object's local coordinates (x and y are used).
  engine::Vec3 localPickOffset;
  // The body's constraint flags before it was first grabbed.
  engine::RigidbodyConstraints2D oldConstraints = engine::kConstraintsNone;
};

}  // namespace zoravel
