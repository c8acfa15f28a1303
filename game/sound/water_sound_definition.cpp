#include "game/sound/water_sound_definition.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"

namespace zoravel {

ZV_COMPONENT(WaterSoundDefinition) { t.field("SplashSoundPosition", &WaterSoundDefinition::SplashSoundPosition); }

int WaterSoundDefinition::ChooseSplash(std::optional<int> position, int splashCount) {
  if (position && *position == kSilent) return kSilent;
  if (splashCount <= 0) return kSilent;
  if (position && *position >= 0 && *position < splashCount) return *position;
  if (position)
    engine::Log::Warn("splash sound ", *position, " does not exist (there are ", splashCount,
                      "); playing a random one");
  return engine::Random::Range(0, splashCount);
}

}  // namespace zoravel
