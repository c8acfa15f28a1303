// The game's own named sound events. The sound fired for a value is "SfxCustom_" and its name.
#pragma once

#include <cstdint>
#include <string>

namespace zoravel {

enum class SoundEvent : int32_t {
  Celebration = 0,
  Bang = 1,
  TouchOpen = 2,
  TouchClose = 3,
  UnderWater = 4,
  TouchMenu = 5,
  Perturbation = 6,
  Clear = 7,
  Wrong = 8,
  Tap = 9,
  AnimalIsReleasedUnderwater = 10,
  AnimalGoesUnderwater = 11,
  AnimalIsLeavingIsland = 12,
  RandomFadeOut = 13,
  RandomFadeIn = 14,
  AnimalReadyToGoToTheIsland = 15,
  AnimalWontGoToTheIsland = 16,
  AnimalWentToTheIsland = 17,
  BlinkNoise = 18,
  ReleasingUnderwater = 19,
};

constexpr int kSoundEventCount = 20;

// The value's name ("BlinkNoise"), or "" for a number that is not one of the values.
const std::string& SoundEventName(SoundEvent evt);

}  // namespace zoravel
