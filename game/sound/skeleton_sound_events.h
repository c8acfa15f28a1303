// Turns the events embedded in an animal's skeletal animations into sound events: event "Step" on
// an animal whose animalName is "Lion" fires "Lion_Step"; without an animalName the event's own
// name is fired unchanged.
//
// The skeleton runtime delivers each animation event of the object's skeleton to OnSkeletonEvent
// (the component subscribes when it starts; the name is also callable as a message, so a runtime
// may equally send "OnSkeletonEvent" with the event name). An object without a skeleton simply
// never calls it.
#pragma once

#include <string>

#include "engine/core/object.h"

namespace zoravel {

class SkeletonSoundEvents : public engine::Component {
 public:
  std::string animalName;  // set in the scene
  std::string eventName;   // the last event name fired

  void Start() override;
  void OnSkeletonEvent(const std::string& name);

  // The skeleton event names our animals' animations use; each has a sound per animal kind.
  static const char* const kEventNames[];
  static const int kEventNameCount;
};

}  // namespace zoravel
