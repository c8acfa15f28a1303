#include "game/common/sound_events.h"

#include "engine/audio/audio_bank.h"
#include "engine/core/log.h"

namespace zoravel {

std::string SoundEvents::EventName(SoundEvent evt, const engine::Object* origin, bool withName) {
  const std::string& base = SoundEventName(evt);
  if (base.empty()) return {};
  std::string name = "SfxCustom_" + base;
  // Without an object there is no name to add: the plain event is the best we can do.
  if (withName && origin) name += "_" + origin->name;
  return name;
}

void SoundEvents::FireEvent(SoundEvent evt, const engine::Object* origin, bool withName) {
  const std::string name = EventName(evt, origin, withName);
  if (name.empty()) {
    engine::Log::Info("sound event number ", static_cast<int>(evt), " is not one of the game's events");
    return;
  }
  engine::AudioBank::FireCustomEvent(name, origin);
}

}  // namespace zoravel
