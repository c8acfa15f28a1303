// The level camera's followers: chasing a dragged animal pressed against the view's edge, and
// gliding back to the standard height once it is let go. Plus a smoothing helper for a
// perspective camera that no level uses.
#pragma once

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/math/vec.h"

namespace zoravel {

class DinosaursCameraFollow2D : public engine::Component {
 public:
  engine::Handle<engine::Object> target;  // written every frame by FollowLastDraggedObject
  float xMaxOffset = 4, yMaxOffset = 3;
  float damping = 1;
  float lookAheadFactor = 3;
  float lookAheadReturnSpeed = 0.5f;
  float lookAheadMoveThreshold = 0.1f;
  engine::Vec3 m_LastTargetPosition;
  bool resetLastPosition = false;
  engine::Vec3 m_CurrentVelocity;
  engine::Vec3 m_LookAheadPos;

  void Start() override;
  void Update() override;
};

class ResetCameraToCenter : public engine::Component {
 public:
  bool anAnimalIsDragged = true;
  float damping = 1;
  float releasedtargetY = 1.7f;
  engine::Vec3 m_CurrentVelocity;
  // Sizes of the global lists, for display.
  int draggedObjects = 0, releasedObjects = 0;

  void Start() override;
  void Update() override;
};

class CameraController : public engine::Component {
 public:
  static inline engine::Handle<CameraController> instance;
  float targetFOV = 60;
  float smooth = 0.03f;
  float orbitSpeed = 0;
  float targetZRotation = 0;
  float minZoom = 30, maxZoom = 90, zoomCoeff = 1, maxRotation = 35, minRotation = -35, rotCoeff = 1;

  void Awake() override { instance = this; }
  void Update() override;
};

}  // namespace zoravel
