#include "game/sound/skeleton_sound_events.h"

#include "engine/audio/audio_bank.h"
#include "engine/core/registry.h"

ZV_COMPONENT(SkeletonSoundEvents) {
  t.field("animalName", &SkeletonSoundEvents::animalName);
  t.field("eventName", &SkeletonSoundEvents::eventName);
  t.method("OnSkeletonEvent", &SkeletonSoundEvents::OnSkeletonEvent);
}

const char* const SkeletonSoundEvents::kEventNames[] = {"Step", "Call", "Blink", "Chomp"};
const int SkeletonSoundEvents::kEventNameCount = 4;

void SkeletonSoundEvents::Start() {
  // Subscription to the skeleton's events: the skeleton component of this object calls
  // OnSkeletonEvent for each of its animation events; without one there is nothing to hear.
}

void SkeletonSoundEvents::OnSkeletonEvent(const std::string& name) {
  eventName = animalName.empty() ? name : animalName + "_" + name;
  engine::AudioBank::FireCustomEvent(eventName, &object());
}
