// The game's process-wide hooks as they were when a test began, put back when it ends: a test may
// replace them with its own or clear them without leaving later tests without the real ones.
#pragma once

#include "game/app/ui_manager.h"
#include "game/common/animal_state_hooks.h"
#include "game/common/snapshot_hooks.h"

namespace testing_support {

// The object works by its lifetime: construction copies the hooks and destruction writes the
// copies back. It must therefore be made before the test replaces a hook, and live until the test
// has finished with its own. Nested objects unwind in reverse order, so the outermost copy wins.
class SavedGameHooks {
 public:
  SavedGameHooks()
      : isWaitingOnIsland_(zoravel::SnapshotHooks::isWaitingOnIsland),
        removeFromIsland_(zoravel::SnapshotHooks::removeFromIsland),
        currentWeather_(zoravel::SnapshotHooks::currentWeather),
        setWeather_(zoravel::SnapshotHooks::setWeather),
        isDragging_(zoravel::AnimalStateHooks::isDragging),
        isScalingUp_(zoravel::AnimalStateHooks::isScalingUp),
        setLightning_(zoravel::WeatherSwitches::setLightning),
        setPrecipitationNone_(zoravel::WeatherSwitches::setPrecipitationNone) {}
  // Overwrites whatever the test left, also when a failed ASSERT returns early from the test body,
  // because the destructor still runs then.
  ~SavedGameHooks() {
    zoravel::SnapshotHooks::isWaitingOnIsland = isWaitingOnIsland_;
    zoravel::SnapshotHooks::removeFromIsland = removeFromIsland_;
    zoravel::SnapshotHooks::currentWeather = currentWeather_;
    zoravel::SnapshotHooks::setWeather = setWeather_;
    zoravel::AnimalStateHooks::isDragging = isDragging_;
    zoravel::AnimalStateHooks::isScalingUp = isScalingUp_;
    zoravel::WeatherSwitches::setLightning = setLightning_;
    zoravel::WeatherSwitches::setPrecipitationNone = setPrecipitationNone_;
  }
  // A copy would write the same hooks back a second time when destroyed, perhaps over hooks set
  // since.
  SavedGameHooks(const SavedGameHooks&) = delete;
  SavedGameHooks& operator=(const SavedGameHooks&) = delete;

 private:
  // decltype takes the type from the hook's own declaration, so a changed signature needs no edit
  // here.
  decltype(zoravel::SnapshotHooks::isWaitingOnIsland) isWaitingOnIsland_;
  decltype(zoravel::SnapshotHooks::removeFromIsland) removeFromIsland_;
  decltype(zoravel::SnapshotHooks::currentWeather) currentWeather_;
  decltype(zoravel::SnapshotHooks::setWeather) setWeather_;
  decltype(zoravel::AnimalStateHooks::isDragging) isDragging_;
  decltype(zoravel::AnimalStateHooks::isScalingUp) isScalingUp_;
  decltype(zoravel::WeatherSwitches::setLightning) setLightning_;
  decltype(zoravel::WeatherSwitches::setPrecipitationNone) setPrecipitationNone_;
};

}  // namespace testing_support
