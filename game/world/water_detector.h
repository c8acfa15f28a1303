// On every segment trigger of the sea: a body falling in (or coming up) splashes the segment's
// node with its vertical velocity x mass / 500, and with the splash sound its WaterSoundDefinition
// chooses. Runs in the trigger events, after the physics step.
#pragma once

#include "engine/core/object.h"

namespace zoravel {

class WaterDetector : public engine::Component {
 public:
  void OnTriggerEnter2D(engine::Collider2D& hit) override;
};

}  // namespace zoravel
