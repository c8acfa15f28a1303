// The level camera's panning: a finger (or the mouse) dragged over the background moves the view
// so that the landscape follows it; on release the camera coasts on and slows down. x is free (the
// landscape repeats without end); y stays within BoundsY. A press on a draggable body (any collider
// on draggableLayers except a circle) never pans: that finger belongs to the drag driver.
#pragma once

#include <map>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/math/vec.h"
#include "engine/physics/physics_types.h"
#include "engine/render/camera.h"

namespace zoravel {

class CameraHandler : public engine::Component {
 public:
  // Layers whose colliders block panning.
  engine::LayerMask draggableLayers = 1 << 8;
  // World units panned per full screen of finger travel.
  static constexpr float PanSpeed = 20;
  // Lowest and highest camera y.
  std::vector<float> BoundsY{-5, 8};
  // The camera moved; this object's camera when not set.
  engine::Handle<engine::Camera> cam;
  engine::Vec3 lastPanPosition;
  bool mouseDraggingObject = false;
  // Last screen position of each finger that may pan.
  std::map<int, engine::Vec3> touchesLastPosition;
  bool hasDragged = false;
  engine::Vec3 _curPosition;
  engine::Vec3 _velocity;  // coasting displacement per frame
  bool _underInertia = false;
  float _time = 0;
  float SmoothTime = 2;
  float VelocityMultiplierX = 0.8f, VelocityMultiplierY = 0.6f;
  float ClampVelocityX = 3, ClampVelocityY = 3;

  void Start() override;
  void Update() override;

  void HandleTouch();
  void HandleMouse();
  std::vector<engine::Touch> StartingTouches() const;
  std::vector<engine::Touch> MovedTouches() const;
  std::vector<engine::Touch> UppingTouches() const;
  void RemoveUppingTouches();
  void AddLastPositionToTouches(const std::vector<engine::Touch>& startingTouches);
  // Returns the new position, to be kept as the next last position.
  engine::Vec3 PanCamera(engine::Vec3 newPanPosition, engine::Vec3 lastPanPosition);
  engine::Vec3 ClampCameraPosition();
  void ClampVelocity(engine::Vec3& velocity) const;

  // What a press at this point would hit: the first collider on draggableLayers that is not a
  // circle, else the first of any kind, else nullptr. Triggers count.
  engine::Collider2D* Hit2D(engine::Vec2 screenPoint) const;
  // No collider there, or only circles: the background may be dragged here.
  bool IsFree(engine::Vec2 screenPoint) const;

 private:
  engine::Camera* camera() const;
  float lowY() const { return BoundsY.size() >= 2 ? BoundsY[0] : -5.0f; }
  float highY() const { return BoundsY.size() >= 2 ? BoundsY[1] : 8.0f; }
};

}  // namespace zoravel
