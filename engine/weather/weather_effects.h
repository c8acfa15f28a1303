// The weather service: what the sky does (precipitation, lightning, the day-night cycle), as
// settings that the game changes by call. The settings live here, not on any object, so calls are
// taken at any time, also in a scene without a weather object (WeatherEffects2D) and across scene
// changes; a weather object shows whatever the settings are while it exists.
#pragma once

#include <string>

namespace engine {

class WeatherEffects2D;

enum class PrecipitationType { None = 0, Rain = 1, Snow = 2, Hail = 3 };

struct WeatherSettings {
  PrecipitationType precipitation = PrecipitationType::None;
  float precipitationIntensity = 0;  // 0 .. 1
  bool lightning = false;
  float lightningMinInterval = 3.5f;  // seconds between strikes
  float lightningMaxInterval = 10;
  // One strike in this many is an intense one (bright double flash, a bolt, loud thunder); 1 or
  // less makes every strike intense.
  float lightningIntenseProbability = 5;
  // Days per dayLengthSeconds of the weather object; 0 holds the time of day where it is.
  float dayNightSpeed = 0;
};

class WeatherEffects {
 public:
  static void SetPrecipitation(PrecipitationType type);
  // Clamped to 0 .. 1 (not a number counts as 0).
  static void SetPrecipitationIntensity(float intensity);
  static void SetLightning(bool on);
  // Shortest and longest seconds between strikes (either order; at least 0.05 s).
  static void SetLightningInterval(float minSeconds, float maxSeconds);
  static void SetLightningIntenseProbability(float oneIn);
  static void SetDayNightSpeed(float speed);

  static const WeatherSettings& settings();
  // Counts every change, so a weather object sees that something changed.
  static unsigned revision();
  // The enabled weather object of the scene, or nullptr.
  static WeatherEffects2D* active();
  // Back to a clear sky (tests start over with it).
  static void Reset();

  // Used by WeatherEffects2D.
  static void Register(WeatherEffects2D* w);
  static void Unregister(WeatherEffects2D* w);
};

const char* PrecipitationName(PrecipitationType type);

}  // namespace engine
