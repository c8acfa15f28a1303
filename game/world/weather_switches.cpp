// The home button's way to quiet the weather (game/app knows only these two switches).
#include "engine/weather/weather_effects.h"
#include "game/app/ui_manager.h"

namespace zoravel {

namespace {
const bool installed = [] {
  WeatherSwitches::setLightning = [](bool on) { engine::WeatherEffects::SetLightning(on); };
  WeatherSwitches::setPrecipitationNone = [] { engine::WeatherEffects::SetPrecipitation(engine::PrecipitationType::None); };
  return true;
}();
}  // namespace

}  // namespace zoravel
