/*
 * Holds one set of weather settings for the whole program and the list of weather objects that
 * show it. The setters store their value, corrected where it could be out of range, and raise the
 * revision, even when the value is the same as before. Weather objects enter and leave the list
 * through Register and Unregister, and active picks the first enabled one.
 */
#include "engine/weather/weather_effects.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/weather/weather_effects_2d.h"

namespace engine {

namespace {

struct State {
  WeatherSettings settings;
  unsigned revision = 0;
  HandleList<WeatherEffects2D> objects;
};

// Built on the first call, so it can be used whatever the order in which the program's static
// objects are set up.
State& S() {
  static State s;
  return s;
}

void Changed() { ++S().revision; }

float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// Tests start over from a clear sky.
class WeatherSystem : public System {
 public:
  void Reset() override { WeatherEffects::Reset(); }
};
WeatherSystem g_system;
const bool registered = (World::Get().AddSystem(&g_system, 50), true);

}  // namespace

void WeatherEffects::SetPrecipitation(PrecipitationType type) {
  const int v = static_cast<int>(type);
  // A number outside 0 to 3 that was cast to the enum becomes None.
  S().settings.precipitation = v >= 0 && v <= 3 ? type : PrecipitationType::None;
  Changed();
}

void WeatherEffects::SetPrecipitationIntensity(float intensity) {
  S().settings.precipitationIntensity = std::clamp(Finite(intensity, 0), 0.0f, 1.0f);
  Changed();
}

void WeatherEffects::SetLightning(bool on) {
  S().settings.lightning = on;
  Changed();
}

void WeatherEffects::SetLightningInterval(float minSeconds, float maxSeconds) {
  // Each end is corrected before the two are sorted: (10, 0) becomes 0.05 to 10.
  float a = std::max(0.05f, Finite(minSeconds, 3.5f)), b = std::max(0.05f, Finite(maxSeconds, 10));
  S().settings.lightningMinInterval = std::min(a, b);
  S().settings.lightningMaxInterval = std::max(a, b);
  Changed();
}

void WeatherEffects::SetLightningIntenseProbability(float oneIn) {
  S().settings.lightningIntenseProbability = std::max(0.0f, Finite(oneIn, 1));
  Changed();
}

void WeatherEffects::SetDayNightSpeed(float speed) {
  S().settings.dayNightSpeed = Finite(speed, 0);
  Changed();
}

const WeatherSettings& WeatherEffects::settings() { return S().settings; }
unsigned WeatherEffects::revision() { return S().revision; }

WeatherEffects2D* WeatherEffects::active() {
  for (WeatherEffects2D* w : S().objects.Items())
    if (w && w->isActiveAndEnabled()) return w;
  return nullptr;
}

void WeatherEffects::Reset() {
  S().settings = WeatherSettings{};
  // The revision goes on counting rather than returning to 0, so a reset shows up as a change like
  // any other.
  Changed();
}

void WeatherEffects::Register(WeatherEffects2D* w) {
  S().objects.Add(w);
}

void WeatherEffects::Unregister(WeatherEffects2D* w) { S().objects.Remove(w); }

const char* PrecipitationName(PrecipitationType type) {
  switch (type) {
    case PrecipitationType::None: return "none";
    case PrecipitationType::Rain: return "rain";
    case PrecipitationType::Snow: return "snow";
    case PrecipitationType::Hail: return "hail";
  }
  return "none";
}

}  // namespace engine
