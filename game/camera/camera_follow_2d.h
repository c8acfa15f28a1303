// A smooth-damped follow camera with a horizontal look-ahead: with a target the camera glides after
// it (keeping its own depth), with none it stays where it is. The level camera carries one for the
// boat follower, next to the border follower DinosaursCameraFollow2D; each has its own target, so
// the two writers of a target never undo each other.
//
// What it follows is usually carried by a finger that stays put on the screen: the camera moving
// after it moves the carried object with it. So it rests while the target is within a dead zone
// around the view's centre, and it never takes the camera past the level's heights: a boat held
// near the top of the screen does not lift the view into the sky for ever.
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
  // Per axis: no following while the target is closer than this to the camera.
  float xDeadZone = 4, yDeadZone = 3;
  // Lowest and highest camera y it leads to.
  float minY = -5, maxY = 8;

  void Update() override;

 private:
  engine::Handle<engine::Object> followed_;  // the target the last position belongs to
  engine::Vec3 lastTargetPosition_;
  engine::Vec3 currentVelocity_;
  engine::Vec3 lookAheadPos_;
};

}  // namespace zoravel
