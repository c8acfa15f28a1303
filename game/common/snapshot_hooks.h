// What a snapshot asks of other subsystems without depending on them: the island component and
// the weather controller install these when they register.
#pragma once

#include <functional>

#include "engine/core/object.h"
#include "game/common/weather_status.h"

namespace zoravel {

struct SnapshotHooks {
  // True for an animal still waiting on the island (it is not saved).
  static inline std::function<bool(engine::Object&)> isWaitingOnIsland;
  // Parks a restored animal saved on (or gliding onto) a top spot; false when it was not there.
  static inline std::function<bool(engine::Object&, engine::Vec3)> parkRestored;
  // Takes a restored animal off the island before it is placed.
  static inline std::function<void(engine::Object&)> removeFromIsland;
  // The weather of the controller on this object, and switching the level to a saved one.
  static inline std::function<WeatherStatus(engine::Object&)> currentWeather;
  static inline std::function<void(engine::Object&, WeatherStatus)> setWeather;
};

}  // namespace zoravel
