// On each of the sea's "Trigger" boxes (children of the water object): hands every collider that
// touches the box after a physics step, on entering and on every step it stays, to the water,
// which splashes each segment the collider's body has entered (Water::SplashWhereEntered). Runs
// in the trigger events, after the physics step.
#pragma once

#include "engine/core/object.h"

namespace zoravel {

class WaterDetector : public engine::Component {
 public:
  void OnTriggerEnter2D(engine::Collider2D& hit) override { Detect(hit); }
  void OnTriggerStay2D(engine::Collider2D& hit) override { Detect(hit); }

 private:
  void Detect(engine::Collider2D& hit);
};

}  // namespace zoravel
