/*
 * Settles which splash sound is played from an optional scene position and the number of sounds
 * available.
 */
#include "game/sound/water_sound_definition.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"

namespace zoravel {

ZV_COMPONENT(WaterSoundDefinition) { t.field("SplashSoundPosition", &WaterSoundDefinition::SplashSoundPosition); }

int WaterSoundDefinition::ChooseSplash(std::optional<int> position, int splashCount, const std::string& water) {
  // Tested before the range check, so a deliberate -1 logs no warning.
  if (position && *position == kSilent) return kSilent;
  // Without sounds, even position 0 is silent, and unlogged.
  if (splashCount <= 0) return kSilent;
  if (!position) return engine::Random::Range(0, splashCount);
  if (*position >= 0 && *position < splashCount) return *position;
  engine::Log::Warn("water \"", water, "\": there is no splash sound ", *position, " (", splashCount,
                    " sounds); this splash is silent");
  return kSilent;
}

}  // namespace zoravel
