// A plain smooth-damped follow camera with a horizontal look-ahead: with a target the camera glides
// after it (keeping its own depth), with none it stays where it is. The level camera carries one
// for the boat follower, next to the border follower DinosaursCameraFollow2D; each has its own
// target, so the two writers of a target never undo each other.
#pragma once

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/math/vec.h"

namespace zoravel {

class CameraFollow2D : public engine::Component {
 public:
  engine::Handle<engine::Object> target;
  float damping = 1;
  float lookAheadFactor = 3;
  float lookAheadReturnSpeed = 0.5f;
  float lookAheadMoveThreshold = 0.1f;

  void Update() override;

 private:
  engine::Handle<engine::Object> followed_;  // the target the last position belongs to
  engine::Vec3 lastTargetPosition_;
  engine::Vec3 currentVelocity_;
  engine::Vec3 lookAheadPos_;
};

}  // namespace zoravel
