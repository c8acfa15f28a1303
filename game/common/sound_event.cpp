/*
 * Turns a sound event's number into its name by using it as an index, after a range check.
 */
#include "game/common/sound_event.h"

#include "engine/core/field_codec.h"

namespace zoravel {

// The order must match the enum's values: BlinkNoise is 18, so it stands at index 18.
ZV_ENUM_NAMES(SoundEvent, "Celebration", "Bang", "TouchOpen", "TouchClose", "UnderWater", "TouchMenu",
              "Perturbation", "Clear", "Wrong", "Tap", "AnimalIsReleasedUnderwater", "AnimalGoesUnderwater",
              "AnimalIsLeavingIsland", "RandomFadeOut", "RandomFadeIn", "AnimalReadyToGoToTheIsland",
              "AnimalWontGoToTheIsland", "AnimalWentToTheIsland", "BlinkNoise", "ReleasingUnderwater");

const std::string& SoundEventName(SoundEvent evt) {
  // Static, so the returned reference stays valid after the call.
  static const std::string none;
  const auto& names = engine::EnumNames<SoundEvent>::names;
  const int i = static_cast<int>(evt);
  if (i < 0 || i >= static_cast<int>(names.size())) return none;
  return names[static_cast<size_t>(i)];
}

}  // namespace zoravel
