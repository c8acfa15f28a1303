// The home button of the levels: the weather goes quiet, then the main menu opens with a fade.
#pragma once

#include <functional>

#include "engine/core/object.h"

namespace zoravel {

// Where UIManager reaches the weather effects. The weather service installs these two switches
// when it exists; until then LoadHome only changes scene.
struct WeatherSwitches {
  static inline std::function<void(bool on)> setLightning;
  static inline std::function<void()> setPrecipitationNone;
};

class UIManager : public engine::Component {
 public:
  void LoadHome();
};

}  // namespace zoravel
