// Play state shared across scenes for the whole run: panning, the parental gate, the camera's
// return to the boat, and the lists of carried, released and border-pressing objects.
#pragma once

#include <string>

#include "engine/core/handle.h"

namespace zoravel {

class Draggable;

struct GlobalVars {
  // Base name of the picture maker's screen-capture file (written as this name plus ".png").
  static inline std::string ImageName = "Tidewagon";
  static inline bool ParentalGateIsShown = false;
  static inline bool BackgroundDraggingEnable = true;
  static inline bool returnToBoatDisabled = false;
  // Each holds an object at most once. An object that is destroyed (a scene change while a finger
  // holds it, say) leaves the lists with it: they never hand out a dead entry.
  static inline engine::HandleList<Draggable> onBordersObjects;
  static inline engine::HandleList<Draggable> draggedObjects;
  static inline engine::HandleList<Draggable> releasedObjects;
};

}  // namespace zoravel
