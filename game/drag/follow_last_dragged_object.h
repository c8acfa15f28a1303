// Points the level camera's follow camera at the last object pressed against a view edge (the
// boat's own camera target when that object is the boat) and tells the return-to-rest camera when
// everything has been let go. Sits on the level camera's object.
#pragma once

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/render/camera.h"

namespace zoravel {

class DinosaursCameraFollow2D;
class ResetCameraToCenter;

class FollowLastDraggedObject : public engine::Component {
 public:
  // What the follow camera aims at instead of the boat.
  engine::Handle<engine::Object> mainTarget;
  engine::Handle<engine::Object> boat;
  float timeToReachTheBoat = 2;  // kept for the scenes; nothing reads it
  engine::Handle<engine::Camera> mainCamera;
  // Taken from this object at start.
  engine::Handle<DinosaursCameraFollow2D> follow;
  engine::Handle<ResetCameraToCenter> resetToCenter;

  void Start() override;
  void Update() override;
};

}  // namespace zoravel
