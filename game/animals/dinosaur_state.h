// The state of the animals whose animation DinosaursAnimation chooses and whose island behaviour
// AnimalFreedomState keeps: DinosaurState turns the carried animal upright and gives the underwater
// crossings their sounds; DinosaursUnderwaterChecker watches the eyes against the sea line and
// announces each crossing to the object ("OnGoingUnderWater" / "OnLeavingUnderWater").
#pragma once

#include "engine/core/object.h"
#include "game/animals/animal_parts.h"

namespace zoravel {

class DinosaurState : public engine::Component {
 public:
  bool isDragging = false;

  void Update() override;
  void OnStartDrag() { isDragging = true; }
  void OnStopDrag() { isDragging = false; }
  // AnimalGoesUnderwater, for this animal.
  void OnGoingUnderWater();
  // AnimalIsReleasedUnderwater twice: the shared sound, then this animal's.
  void OnLeavingUnderWater();
};

class DinosaursUnderwaterChecker : public engine::Component {
 public:
  float seaYLevel = AnimalParts::kSeaLine;  // scene-settable
  engine::Handle<engine::Object> eyes;
  bool isUnderwater = false;  // read by the ambience timer

  void Start() override;
  void Update() override;
};

}  // namespace zoravel
