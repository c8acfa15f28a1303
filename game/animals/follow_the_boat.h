// On the level camera: points the boat follow camera at whatever the child picks up (the boat's own
// camera target when it is the boat) and lets go of it at the first release. It hears of pick-ups
// from the drag driver, which tells its own object only when the scene has a "ReceiverObject".
//
// The follow camera is the CameraFollow2D of the same object, not the border follower
// DinosaursCameraFollow2D: FollowLastDraggedObject rewrites that one's target every frame, and it
// drops any target at start, so a target written here would last a single frame.
#pragma once

#include "engine/core/handle.h"
#include "engine/core/object.h"

namespace zoravel {

class CameraFollow2D;

class FollowTheBoat : public engine::Component {
 public:
  // Followed while the boat itself is carried.
  engine::Handle<engine::Object> mainTarget;
  engine::Handle<engine::Object> boat;
  // Taken from this object at start.
  engine::Handle<CameraFollow2D> camera2DScript;

  static constexpr float kSceneTargetSeconds = 2;

  void Start() override;
  void OnStartDrag(engine::Object* draggedObject);
  void OnStopDrag();
  void DisableTarget();

 private:
  void SetTarget(engine::Object* o);
};

}  // namespace zoravel
