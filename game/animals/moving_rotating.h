// A prop that wanders to (x_offset, y_offset) beside where it was placed, turns half round, comes
// back and turns back, for ever. A finger resting on it ("OnStartTapping") holds it still; when
// the finger lifts ("OnStopTapping") it goes on from where it stopped.
#pragma once

#include "engine/core/object.h"
#include "engine/math/vec.h"
#include "engine/tween/tween.h"

namespace zoravel {

class MovingRotating : public engine::Component {
 public:
  float x_offset = 1;
  float y_offset = 1;
  float duration = 4;
  float rotatingDuration = 1;
  engine::Vec3 originalPosition;
  engine::Vec3 otherPosition;
  engine::Sequence sequence;

  void Start() override;
  void OnDestroy() override;
  void OnStartTapping();
  void OnStopTapping();
};

}  // namespace zoravel
