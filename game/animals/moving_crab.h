// A crab walking back and forth on the shore: from where it was placed to (x_offset, y_offset)
// beside it and back, `duration` seconds each way, for ever. While a finger rests on it
// ("OnStartTapping") it freezes; when the finger lifts ("OnStopTapping") it runs home in
// runAwayduration seconds and starts its walk anew from there.
#pragma once

#include "engine/core/object.h"
#include "engine/math/vec.h"
#include "engine/tween/tween.h"

namespace zoravel {

class MovingCrab : public engine::Component {
 public:
  float x_offset = 1;
  float y_offset = 1;
  float duration = 4;
  float runAwayduration = 2;
  engine::Vec3 originalPosition;
  engine::Vec3 otherPosition;
  // What moves the crab now.
  engine::Sequence sequence;

  void Start() override;
  void OnDestroy() override;
  void OnStartTapping();
  void OnStopTapping();

 private:
  // Home to the other place and back, looping for ever.
  engine::Sequence Walk();
};

}  // namespace zoravel
