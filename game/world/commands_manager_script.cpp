/*
 * Steps the level through a cycle of weathers and shows one button for the weather now on. A tap
 * goes through OnWeatherButtonDidPress to UpdateWeatherButton, which hides the whole set, sets up
 * the next weather, shows its button and stores the new status. SetCurrentWeather uses the same
 * path by first stepping status back by one, so the effects and sounds of a weather are written in
 * one place. Showing a button also locks it and starts a routine that unlocks it; reenabling_
 * holds the routines still waiting, and OnEnable starts them again.
 */
#include "game/world/commands_manager_script.h"

#include "game/pictures/picture_maker_manager.h"

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "engine/weather/weather_effects.h"
#include "game/app/scene_list.h"
#include "game/app/scene_loader.h"
#include "game/common/snapshot_hooks.h"
#include "game/common/sound_events.h"

namespace zoravel {

using engine::PrecipitationType;
using engine::WeatherEffects;

ZV_ENUM_NAMES(WeatherStatus, "Cloud", "Rain", "Lightning", "Snow", "Hail");

ZV_COMPONENT(CommandsManagerScript) {
  t.field("rainButton", &CommandsManagerScript::rainButton);
  t.field("flashButton", &CommandsManagerScript::flashButton);
  t.field("snowButton", &CommandsManagerScript::snowButton);
  t.field("hailButton", &CommandsManagerScript::hailButton);
  t.field("cloudButton", &CommandsManagerScript::cloudButton);
  t.field("disableDelay", &CommandsManagerScript::disableDelay);
  t.field("status", &CommandsManagerScript::status);
  t.method("OnWeatherButtonDidPress", &CommandsManagerScript::OnWeatherButtonDidPress);
  t.method("OnHomeButtonClicked", &CommandsManagerScript::OnHomeButtonClicked);
  t.method("OnCameraButtonDidPress", &CommandsManagerScript::OnCameraButtonDidPress);
  t.method("UpdateWeatherButton", &CommandsManagerScript::UpdateWeatherButton);
  // The string must stay equal to the one given to Invoke in UpdateWeatherButton, which calls this
  // method by name.
  t.method("ResetLightning", &CommandsManagerScript::ResetLightning);

  // A snapshot reads the weather of the controller on the saved object; a reopened picture puts
  // it back there.
  SnapshotHooks::currentWeather = [](engine::Object& o) {
    // An object without this controller reads as Cloud; in the setter below it is left alone.
    const auto* c = o.GetComponent<CommandsManagerScript>();
    return c ? c->GetCurrentWeather() : WeatherStatus::Cloud;
  };
  SnapshotHooks::setWeather = [](engine::Object& o, WeatherStatus s) {
    if (auto* c = o.GetComponent<CommandsManagerScript>()) c->SetCurrentWeather(s);
  };
}
ZV_COMPONENT(WeatherSelection) {}

void CommandsManagerScript::Start() {
  // Without an object of this name in the world nothing is set up: the buttons stay as the scene
  // has them and no sound is fired.
  if (!engine::World::Get().Find("WeatherEffects2D")) return;
  WeatherEffects::SetLightning(false);
  WeatherEffects::SetDayNightSpeed(0);
  resetYButtons();
  hideButtons();
  showButton(cloudButton.get());
  SoundEvents::FireEvent(SoundEvent::Clear, &object(), false);
}

void CommandsManagerScript::OnWeatherButtonDidPress() {
  SoundEvents::FireEvent(SoundEvent::Tap, &object(), false);
  UpdateWeatherButton();
}

void CommandsManagerScript::OnHomeButtonClicked() {
  // The weather service outlives a tap on this bar, so lightning and precipitation are stopped
  // before the menu is loaded.
  WeatherEffects::SetLightning(false);
  WeatherEffects::SetPrecipitation(PrecipitationType::None);
  SoundEvents::FireEvent(SoundEvent::Tap, &object(), false);
  SceneLoader::LoadScene(SceneList::mainMenu);
}

// The camera button: an ordinary picture of the level.
void CommandsManagerScript::OnCameraButtonDidPress() { TakeLevelPicture(); }

// Sets status to the weather before the wanted one and lets UpdateWeatherButton advance it. For
// Snow, status becomes Lightning and the step ends on Snow; Cloud has no value below it, so it
// starts from Hail. The subtraction needs the enum values to run in the order of the cycle.
void CommandsManagerScript::SetCurrentWeather(WeatherStatus s) {
  // This has to come first: a status outside the cycle would match no case of the switch, after
  // hideButtons had already hidden the weather buttons.
  if (!IsWeather(s)) {
    engine::Log::Warn("CommandsManagerScript: weather ", static_cast<int>(s), " is not a weather; the weather stays as it is");
    return;
  }
  status = s == WeatherStatus::Cloud ? WeatherStatus::Hail : static_cast<WeatherStatus>(static_cast<int>(s) - 1);
  UpdateWeatherButton();
}

void CommandsManagerScript::UpdateWeatherButton() {
  hideButtons();
  // Each case is named after the weather being left and sets up the one that follows, so case Rain
  // holds the settings of the storm.
  switch (status) {
    case WeatherStatus::Cloud:
      WeatherEffects::SetPrecipitation(PrecipitationType::Rain);
      WeatherEffects::SetPrecipitationIntensity(0.15f);
      showButton(rainButton.get());
      status = WeatherStatus::Rain;
      SoundEvents::FireEvent(SoundEvent::Perturbation, &object(), false);
      break;
    case WeatherStatus::Rain:
      WeatherEffects::SetLightning(true);
      WeatherEffects::SetLightningInterval(0.5f, 1);
      WeatherEffects::SetLightningIntenseProbability(1);
      // The storm opens with lightning intervals of 0.5 and 1; two seconds later ResetLightning
      // changes them to 3.5 and 10.
      Invoke("ResetLightning", 2);
      // Set again although rain normally comes before: SetCurrentWeather can arrive here straight
      // from another weather, with no rain falling.
      WeatherEffects::SetPrecipitation(PrecipitationType::Rain);
      WeatherEffects::SetPrecipitationIntensity(0.7f);
      showButton(flashButton.get());
      status = WeatherStatus::Lightning;
      SoundEvents::FireEvent(SoundEvent::Perturbation, &object(), false);
      break;
    case WeatherStatus::Lightning:
      WeatherEffects::SetLightning(false);
      WeatherEffects::SetPrecipitation(PrecipitationType::Snow);
      WeatherEffects::SetPrecipitationIntensity(0.2f);
      showButton(snowButton.get());
      status = WeatherStatus::Snow;
      SoundEvents::FireEvent(SoundEvent::Perturbation, &object(), false);
      break;
    case WeatherStatus::Snow:
      WeatherEffects::SetPrecipitation(PrecipitationType::Hail);
      WeatherEffects::SetPrecipitationIntensity(0.5f);
      showButton(hailButton.get());
      status = WeatherStatus::Hail;
      SoundEvents::FireEvent(SoundEvent::Perturbation, &object(), false);
      break;
    case WeatherStatus::Hail:
      WeatherEffects::SetPrecipitation(PrecipitationType::None);
      showButton(cloudButton.get());
      status = WeatherStatus::Cloud;
      SoundEvents::FireEvent(SoundEvent::Clear, &object(), false);
      break;
  }
}

void CommandsManagerScript::ResetLightning() {
  WeatherEffects::SetLightningInterval(3.5f, 10);
  WeatherEffects::SetLightningIntenseProbability(5);
}

// Builds the path from the bare name, so "home" gives "art/ui/home.svg". Empty names, names
// containing ".." (which could lead out of art/ui) and pictures that do not exist give a warning
// and an empty string.
std::string CommandsManagerScript::Load(const std::string& imageName) const {
  const std::string path = "art/ui/" + imageName + ".svg";
  if (imageName.empty() || imageName.find("..") != std::string::npos || !engine::Assets::Exists(engine::Assets::Path(path))) {
    engine::Log::Warn("CommandsManagerScript: no picture \"", imageName, "\"");
    return "";
  }
  return path;
}

// Collects only the buttons that are set and still exist, so hideButtons and resetYButtons can use
// each pointer unchecked.
std::vector<engine::Button*> CommandsManagerScript::buttons() const {
  std::vector<engine::Button*> out;
  for (const auto* h : {&rainButton, &flashButton, &snowButton, &hailButton, &cloudButton})
    if (engine::Button* b = h->get()) out.push_back(b);
  return out;
}

void CommandsManagerScript::showButton(engine::Button* button) {
  if (!button) return;
  button->object().SetActive(true);
  button->interactable = false;
  // Drops an earlier wait for this button, which would otherwise end first and unlock it too soon.
  // Entries whose button is gone are cleared in the same pass.
  for (auto it = reenabling_.begin(); it != reenabling_.end();) {
    if (it->first.get() == button || !it->first) {
      StopRoutine(it->second);
      it = reenabling_.erase(it);
    } else {
      ++it;
    }
  }
  if (uint64_t id = StartRoutine(ReenableButton(button))) reenabling_.emplace_back(button, id);
}

// Gives each button that was still waiting a new routine with the full disableDelay, however much
// of the old wait had passed. Before Start has run there is nothing to resume.
void CommandsManagerScript::OnEnable() {
  if (!started()) return;
  // The old list is moved out because the loop adds the new routines to reenabling_, which must
  // not grow while it is being walked.
  auto pending = std::move(reenabling_);
  reenabling_.clear();
  for (auto& [button, id] : pending) {
    StopRoutine(id);
    if (engine::Button* b = button.get())
      if (uint64_t again = StartRoutine(ReenableButton(b))) reenabling_.emplace_back(b, again);
  }
}

void CommandsManagerScript::hideButtons() {
  for (engine::Button* b : buttons()) b->object().SetActive(false);
}

void CommandsManagerScript::resetYButtons() {
  for (engine::Button* b : buttons()) resetButton(b);
}

void CommandsManagerScript::resetButton(engine::Button* button) {
  if (!button) return;
  // A button with a RectTransform also keeps its height in anchoredPosition, so y is cleared in
  // both places.
  engine::Transform& t = button->transform();
  engine::Vec3 p = t.localPosition();
  t.SetLocalPosition({p.x, 0, p.z});
  if (auto* rt = button->GetComponent<engine::RectTransform>()) rt->anchoredPosition.y = 0;
}

// Takes a handle, not a pointer, because the button may be destroyed during the wait; the handle
// is asked again afterwards.
engine::Routine CommandsManagerScript::ReenableButton(engine::Handle<engine::Button> button) {
  co_await engine::WaitSeconds{disableDelay};
  if (engine::Button* b = button.get()) b->interactable = true;
  for (auto it = reenabling_.begin(); it != reenabling_.end(); ++it)
    if (it->first.get() == button.get()) {
      // The erase invalidates the iterator, so the loop must end here.
      reenabling_.erase(it);
      break;
    }
}

}  // namespace zoravel
