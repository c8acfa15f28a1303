// Raising the game's named sound events; the sound bank decides what each one plays.
#pragma once

#include <string>

#include "engine/core/object.h"
#include "game/common/sound_event.h"

namespace zoravel {

class SoundEvents {
 public:
  // Fires "SfxCustom_" + the event's name, followed by "_" + the origin's name when withName is
  // set (BlinkNoise for "Koala" fires "SfxCustom_BlinkNoise_Koala"). The origin places the sound.
  // Never fails: an event the bank does not know plays nothing.
  static void FireEvent(SoundEvent evt, const engine::Object* origin, bool withName);
  // The name FireEvent would fire; "" for a value outside the enumeration.
  static std::string EventName(SoundEvent evt, const engine::Object* origin, bool withName);
};

}  // namespace zoravel
