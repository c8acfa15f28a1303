#include "game/sound/skeleton_sound_events.h"

#include "engine/anim/skeleton_animation.h"
#include "engine/audio/audio_bank.h"
#include "engine/core/registry.h"

namespace zoravel {

ZV_COMPONENT(SkeletonSoundEvents) {
  t.field("animalName", &SkeletonSoundEvents::animalName);
  t.field("eventName", &SkeletonSoundEvents::eventName);
  t.method("OnSkeletonEvent", &SkeletonSoundEvents::OnSkeletonEvent);
}

const char* const SkeletonSoundEvents::kEventNames[] = {"Step", "Call", "Blink", "Chomp"};
const int SkeletonSoundEvents::kEventNameCount = 4;

void SkeletonSoundEvents::Start() {
  // Every animation event of this object's skeleton becomes a sound; without one there is nothing
  // to hear. The subscription ends with this component.
  if (auto* skeleton = GetComponent<engine::SkeletonAnimation>())
    skeleton->SubscribeEvents(this, [this](const std::string& name, const std::string&) { OnSkeletonEvent(name); });
}

void SkeletonSoundEvents::OnSkeletonEvent(const std::string& name) {
  eventName = animalName.empty() ? name : animalName + "_" + name;
  engine::AudioBank::FireCustomEvent(eventName, &object());
}

}  // namespace zoravel
