// The boat: dragged like an animal, it turns back upright while carried and stops dead when let
// go. The finale freezes it for good (DisableDrag).
#pragma once

#include "engine/core/object.h"

namespace zoravel {

class BoatState : public engine::Component {
 public:
  static constexpr int kDraggableLayer = 8;
  // Share of the remaining turn back to upright, per frame while carried.
  static constexpr float kUprightShare = 0.05f;

  bool isDragging = false;

  void Update() override;
  void OnStartDrag();
  void OnStopDrag();
  // Out of the drag driver's reach for good: layer 0, kinematic, sorting order 0, at rest.
  void DisableDrag();
  // Back on the draggable layer.
  void EnableDrag();
};

}  // namespace zoravel
