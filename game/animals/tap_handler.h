// Taps on scenery creatures and props. A TapHandler watches every touch of the screen and tells the
// other components of its own object when a tap on it starts and when it ends:
//   "OnStartTapping" (no argument): the first finger lands on the object while no tap is going on;
//   "OnStopTapping" (no argument): the last finger that landed on it is lifted or cancelled.
// Both are sent with a receiver required (a missing one is logged, nothing else happens).
//
// A finger counts when it lands on a collider of this very object lying on the layer `layerName`
// (trigger colliders included); where colliders of that layer overlap, the oldest one takes the
// touch. A finger that lands where the drag driver picks an animal up carries the animal and taps
// nothing. A finger that lands on the object and slides off keeps the tap going until it is lifted;
// a finger that lands elsewhere and slides on starts nothing.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/math/vec.h"

namespace engine {
class Collider2D;
}

namespace zoravel {

class TapHandler : public engine::Component {
 public:
  // The physics layer of the object's collider (scene-set).
  std::string layerName;
  bool IsMouseTapped = false;
  // One bit: the layer of layerName (an unknown name counts as layer 31).
  uint32_t layerMask = 0;
  // The fingers that landed on the object and are still down, by finger id.
  std::map<int, engine::Touch> currentTouches;

  void Start() override;
  void Update() override;

  // The one-bit mask of a named layer: 1 shifted by the layer's number AND 31 (an unknown name,
  // number -1, gives bit 31).
  static uint32_t MaskOfLayer(const std::string& name);
  // The collider of the layers in `mask` (triggers too) under a screen point, seen through the main
  // camera; nullptr without a camera, a screen, or a collider there.
  static engine::Collider2D* ColliderUnder(engine::Vec2 screenPoint, uint32_t mask);

 private:
  bool Hits(const engine::Touch& touch) const;
  static bool TakenByTheDragDriver(engine::Vec2 screenPoint);
};

}  // namespace zoravel
