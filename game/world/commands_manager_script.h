// The level's command bar: the home button, the camera button and one weather button that shows
// the current weather and, when tapped, moves on to the next one: clouds, rain, storm, snow,
// hail, and back to clouds. It drives the engine's weather service. A newly shown weather button
// stays locked for disableDelay seconds, so the weather cannot change more often than that.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/ui/button.h"
#include "game/common/weather_status.h"

namespace zoravel {

class CommandsManagerScript : public engine::Component {
 public:
  using WeatherStatus = zoravel::WeatherStatus;

  engine::Handle<engine::Button> rainButton, flashButton, snowButton, hailButton, cloudButton;
  float disableDelay = 2;
  WeatherStatus status = WeatherStatus::Cloud;

  void Start() override;
  // A bar hidden while a button was locked unlocks it again when shown (its routine was cut).
  void OnEnable() override;

  // Bound to all five weather buttons.
  void OnWeatherButtonDidPress();
  // Bound to the home button.
  void OnHomeButtonClicked();
  // Bound to the camera button; the picture maker answers it (until it is there, nothing happens).
  void OnCameraButtonDidPress();

  WeatherStatus GetCurrentWeather() const { return status; }
  // Puts the level into that weather, with its button and its sound (a reopened picture). A value
  // that names no weather is ignored: the level keeps the weather it has.
  void SetCurrentWeather(WeatherStatus currentWeatherStatus);

  // The next weather of the cycle.
  void UpdateWeatherButton();
  // The storm calms down to its long intervals (called by name 2 s into a storm).
  void ResetLightning();
  // The path of an interface picture by name ("" when there is none).
  std::string Load(const std::string& imageName) const;

 private:
  void showButton(engine::Button* button);
  void hideButtons();
  void resetYButtons();
  void resetButton(engine::Button* button);
  engine::Routine ReenableButton(engine::Handle<engine::Button> button);
  std::vector<engine::Button*> buttons() const;
  std::vector<std::pair<engine::Handle<engine::Button>, uint64_t>> reenabling_;
};

// Marks the object of the weather buttons. No behaviour.
class WeatherSelection : public engine::Component {};

}  // namespace zoravel
