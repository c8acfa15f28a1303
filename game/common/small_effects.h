// Small effects other parts borrow: a pulse that breathes forever, and a decaying shake.
#pragma once

#include "engine/core/object.h"
#include "engine/math/vec.h"
#include "engine/tween/tween.h"

namespace zoravel {

class Whobbling : public engine::Component {
 public:
  engine::Sequence sequence;  // the running pulse, if any
  float max = 1.2f;
  float halfDuration = 0.5f;
  bool autoStart = true;

  void Start() override;
  void Bounce();
  void Stop();
};

// A jitter that dies out linearly: 150 frames with the defaults.
class ObjectShake : public engine::Component {
 public:
  engine::Vec3 originPosition;
  engine::Quat originRotation;
  float shake_decay = 0.002f;
  float shake_intensity = 0.3f;
  float temp_shake_intensity = 0;

  void Shake();
  void Update() override;
};

}  // namespace zoravel
