// What the drag helpers ask of the animal components that share their object: is the animal being
// carried, and is its island scale animation running. The animal code answers by filling the hooks
// in when it starts up (the drag helpers never include it); an empty hook answers false, which is
// also the answer for an object without such a component.
#pragma once

#include <functional>

#include "engine/core/object.h"

namespace zoravel {

struct AnimalStateHooks {
  // AnimalState.isDragging of the object (false without an AnimalState).
  static inline std::function<bool(const engine::Object&)> isDragging;
  // AnimalFreedomState.IsScalingUp of the object (false without one).
  static inline std::function<bool(const engine::Object&)> isScalingUp;

  static bool IsDragging(const engine::Object& o) { return isDragging && isDragging(o); }
  static bool IsScalingUp(const engine::Object& o) { return isScalingUp && isScalingUp(o); }
};

}  // namespace zoravel
