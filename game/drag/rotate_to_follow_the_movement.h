// Mirrors a carried animal so that it faces the way the finger moves it: a horizontal finger speed
// above `speedThatTriggersRotation` (world units per second, measured between the finger's moves)
// turns it over `animationDuration` seconds. No turn while the animal's island scale animation runs.
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/tween/tween.h"

namespace zoravel {

class RotateToFollowTheMovement : public engine::Component {
 public:
  engine::Vec3 newPositionDbg;
  float speedThatTriggersRotation = 10;
  float animationDuration = 0.3f;
  float dispSpeed = 0;
  std::string message;

  void Start() override;

  void OnStartDrag() { isDragging = true; }
  void OnStopDrag() { isDragging = false; }
  void OnStartDragPosition(engine::Vec2 screen);
  void OnStartDragPosition3(engine::Vec3 screen);
  void OnMovingDrag(engine::Vec2 screen);
  void OnMovingDrag3(engine::Vec3 screen);

  // Turns towards the movement to world point w if the finger went fast enough since the last one.
  void TurnIfNeeded(engine::Vec3 w);

  bool dragging() const { return isDragging; }
  engine::Vec3 lastPositionValue() const { return lastPosition; }
  engine::Vec3 rightScaleValue() const { return rightScale; }

 private:
  bool ToWorld(engine::Vec3 screen, engine::Vec3& out);

  engine::Vec3 lastPosition;
  engine::Vec3 rightScale{1, 1, 1};
  engine::Vec3 leftScale{-1, 1, 1};
  bool isDragging = false;
  bool warnedNoCamera_ = false;
  engine::Tween turn_;
  bool turningRight_ = false;
};

}  // namespace zoravel
