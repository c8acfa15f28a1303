// Which splash sound an object makes when it falls into the water: SplashSoundPosition indexes the
// water's splash sounds; -1 means it falls in silently. Objects without it get a random splash.
#pragma once

#include <optional>
#include <string>

#include "engine/core/object.h"

namespace zoravel {

class WaterSoundDefinition : public engine::Component {
 public:
  int SplashSoundPosition = 0;  // set in the scene

  static constexpr int kSilent = -1;
  // The splash sound the water plays among its `splashCount`: kSilent, or an index below
  // splashCount. No definition (nullopt) picks one at random; a position outside the list is a
  // scene mistake and makes the splash silent (logged, naming `water`), rather than reading past the list.
  static int ChooseSplash(std::optional<int> position, int splashCount, const std::string& water);
};

}  // namespace zoravel
