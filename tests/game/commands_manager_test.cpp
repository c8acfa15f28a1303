// The level's command bar: the weather cycle with its buttons, lock and sounds, restoring a saved
// weather, and the home actions that quiet the weather.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_bank.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/weather/weather_effects.h"
#include "engine/weather/weather_effects_2d.h"
#include "game/app/ui_manager.h"
#include "game/common/snapshot_hooks.h"
#include "game/pictures/game_state_manager.h"
#include "game/pictures/loadable_objects.h"
#include "game/world/commands_manager_script.h"
#include "support/world_fixture.h"

using namespace engine;
using zoravel::CommandsManagerScript;
using WeatherStatus = CommandsManagerScript::WeatherStatus;

namespace {

// Builds a command bar with five weather buttons that share one listener, as in a level. The tests
// tap or call the script, then read the result in three places: which buttons are shown, the
// weather settings and the fired sounds. Settings and sounds are static, not part of the bar, so
// tests clear the sounds before they count and set the weather beforehand where a reset is to be
// seen.
class CommandBarTest : public testing_support::WorldTest {
 protected:
  // The order matters. Sounds are cleared first so that those of the start are counted, and the
  // weather object and all button fields are in place before the frame in which the script starts.
  // The buttons begin 40 too high, so that a test can see the start bring them to 0.
  void Build(bool withWeatherObject = true) {
    AudioBank::ClearFired();
    if (withWeatherObject) world().CreateObject("WeatherEffects2D")->AddComponent<WeatherEffects2D>();
    bar = world().CreateObject("CommandBar");
    auto* c = bar->AddComponent<CommandsManagerScript>();
    for (const char* n : {"CloudButton", "RainButton", "FlashButton", "SnowButton", "HailButton"}) {
      Object* b = world().CreateObject(n, &bar->transform());
      b->transform().SetLocalPosition({0, 40, 0});
      auto* button = b->AddComponent<Button>();
      // The script is looked up at the click and not here, so the listener works with whatever bar
      // is current.
      button->AddListener([this] { Script()->OnWeatherButtonDidPress(); });
    }
    c->cloudButton = ButtonOf("CloudButton");
    c->rainButton = ButtonOf("RainButton");
    c->flashButton = ButtonOf("FlashButton");
    c->snowButton = ButtonOf("SnowButton");
    c->hailButton = ButtonOf("HailButton");
    Frames(1);
  }
  CommandsManagerScript* Script() const { return bar->GetComponent<CommandsManagerScript>(); }
  Button* ButtonOf(const std::string& name) const {
    return bar->transform().Find(name)->object().GetComponent<Button>();
  }
  // The names of the weather buttons that are shown.
  std::vector<std::string> Shown() const {
    std::vector<std::string> out;
    for (Object* child : bar->transform().children())
      if (child->activeSelf()) out.push_back(child->name);
    return out;
  }
  // Taps whichever weather button is shown.
  void Tap() const {
    // A click shows the next button at once, and the loop then reaches that one too. It is locked
    // by then and ignores its click, so one Tap moves the weather by one step.
    for (Object* child : bar->transform().children())
      if (child->activeSelf()) child->GetComponent<Button>()->Click();
  }
  static int Fired(const std::string& event) {
    const auto& f = AudioBank::fired();
    return static_cast<int>(std::count(f.begin(), f.end(), "SfxCustom_" + event));
  }
  static const WeatherSettings& Sky() { return WeatherEffects::settings(); }
  Object* bar = nullptr;
};

// Lightning and a day speed are set beforehand so that the start has something to reset. The lock
// lasts 2 seconds, 120 frames, and 125 leave a small margin.
TEST_F(CommandBarTest, StartShowsTheCloudButtonLockedAndFiresClear) {
  WeatherEffects::SetLightning(true);
  WeatherEffects::SetDayNightSpeed(3);
  Build();
  EXPECT_EQ(Shown(), std::vector<std::string>{"CloudButton"});
  EXPECT_FALSE(ButtonOf("CloudButton")->interactable);
  for (Object* child : bar->transform().children()) EXPECT_FLOAT_EQ(child->transform().localPosition().y, 0);
  EXPECT_FALSE(Sky().lightning);
  EXPECT_FLOAT_EQ(Sky().dayNightSpeed, 0);
  EXPECT_EQ(Fired("Clear"), 1);
  Frames(125);
  EXPECT_TRUE(ButtonOf("CloudButton")->interactable);
}

TEST_F(CommandBarTest, FiveTapsTwoSecondsApartWalkTheCycle) {
  Build();
  Frames(121);
  AudioBank::ClearFired();
  struct Row {
    WeatherStatus status;
    const char* button;
    PrecipitationType precipitation;
    float intensity;
    bool lightning;
    const char* sound;
  };
  // The bar starts in Cloud, so the first tap leads to Rain and the fifth closes the circle. An
  // intensity of -1 means that it is not checked, as there is no precipitation then.
  const Row rows[] = {
      {WeatherStatus::Rain, "RainButton", PrecipitationType::Rain, 0.15f, false, "Perturbation"},
      {WeatherStatus::Lightning, "FlashButton", PrecipitationType::Rain, 0.7f, true, "Perturbation"},
      {WeatherStatus::Snow, "SnowButton", PrecipitationType::Snow, 0.2f, false, "Perturbation"},
      {WeatherStatus::Hail, "HailButton", PrecipitationType::Hail, 0.5f, false, "Perturbation"},
      {WeatherStatus::Cloud, "CloudButton", PrecipitationType::None, -1, false, "Clear"},
  };
  int step = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.button);
    ++step;
    // The same sound belongs to four of the steps, so each step compares with the count before its
    // own tap.
    const int before = Fired(r.sound);
    Tap();
    EXPECT_EQ(Script()->GetCurrentWeather(), r.status);
    EXPECT_EQ(Shown(), std::vector<std::string>{r.button});
    EXPECT_FALSE(ButtonOf(r.button)->interactable);
    EXPECT_EQ(Sky().precipitation, r.precipitation);
    if (r.intensity >= 0) {
      EXPECT_FLOAT_EQ(Sky().precipitationIntensity, r.intensity);
    }
    EXPECT_EQ(Sky().lightning, r.lightning);
    EXPECT_EQ(Fired(r.sound), before + 1);
    EXPECT_EQ(Fired("Tap"), step);
    Frames(121);  // 2 s later the next tap
  }
  EXPECT_EQ(Fired("Perturbation"), 4);
  EXPECT_EQ(Fired("Clear"), 1);
  EXPECT_EQ(Fired("Tap"), 5);
}

// Ignored taps neither sound nor prolong the lock: the last tap comes 30 + 30 + 30 + 31 = 121
// frames after the first and is taken.
TEST_F(CommandBarTest, TapsFasterThanTwoSecondsAreIgnored) {
  Build();
  Frames(121);
  Tap();
  ASSERT_EQ(Script()->GetCurrentWeather(), WeatherStatus::Rain);
  for (int i = 0; i < 3; ++i) {
    Frames(30);
    Tap();  // 0.5, 1 and 1.5 s after
  }
  EXPECT_EQ(Script()->GetCurrentWeather(), WeatherStatus::Rain);
  EXPECT_EQ(Fired("Tap"), 1);
  Frames(31);  // just over 2 s after
  Tap();
  EXPECT_EQ(Script()->GetCurrentWeather(), WeatherStatus::Lightning);
  EXPECT_EQ(Fired("Tap"), 2);
}

// Time spent hidden does not unlock the button: 230 frames after the tap it is still locked when
// the bar returns. It opens within 125 more frames, so hiding the bar cannot leave it locked for
// good.
TEST_F(CommandBarTest, ABarHiddenDuringTheLockUnlocksWhenShownAgain) {
  Build();
  Frames(121);
  Tap();
  Frames(30);
  bar->SetActive(false);  // e.g. while a picture is taken
  Frames(200);
  bar->SetActive(true);
  EXPECT_FALSE(ButtonOf("RainButton")->interactable);
  Frames(125);
  EXPECT_TRUE(ButtonOf("RainButton")->interactable);
  Tap();
  EXPECT_EQ(Script()->GetCurrentWeather(), WeatherStatus::Lightning);
}

TEST_F(CommandBarTest, TheStormCalmsToLongIntervalsAfterTwoSeconds) {
  Build();
  // UpdateWeatherButton moves one step on from status, so Rain is set to arrive at Lightning.
  // Called directly, it also works while the buttons are locked, as they are one frame after the
  // start.
  Script()->status = WeatherStatus::Rain;
  Script()->UpdateWeatherButton();
  EXPECT_TRUE(Sky().lightning);
  EXPECT_FLOAT_EQ(Sky().lightningMinInterval, 0.5f);
  EXPECT_FLOAT_EQ(Sky().lightningMaxInterval, 1);
  EXPECT_FLOAT_EQ(Sky().lightningIntenseProbability, 1);
  // 115 frames are just under the 2 seconds and the storm is still at its fiercest; 10 more pass
  // them.
  Frames(115);
  EXPECT_FLOAT_EQ(Sky().lightningMaxInterval, 1);
  Frames(10);
  EXPECT_FLOAT_EQ(Sky().lightningMinInterval, 3.5f);
  EXPECT_FLOAT_EQ(Sky().lightningMaxInterval, 10);
  EXPECT_FLOAT_EQ(Sky().lightningIntenseProbability, 5);
  EXPECT_TRUE(Sky().lightning);
}

// A saved weather is set in one go, without walking the cycle: from Rain to Snow there is one
// sound, not a second one for Lightning on the way. Values that are no weather, 7 and -1, are
// logged and leave everything as it was, the Rain of the design included.
TEST_F(CommandBarTest, RestoringAWeatherGoesStraightThere) {
  struct Case {
    int saved;
    WeatherStatus status;
    const char* button;
    PrecipitationType precipitation;
    const char* sound;  // nullptr: nothing fired
  };
  const Case cases[] = {
      {3, WeatherStatus::Snow, "SnowButton", PrecipitationType::Snow, "Perturbation"},
      {0, WeatherStatus::Cloud, "CloudButton", PrecipitationType::None, "Clear"},
      {2, WeatherStatus::Lightning, "FlashButton", PrecipitationType::Rain, "Perturbation"},
      {7, WeatherStatus::Rain, "RainButton", PrecipitationType::Rain, nullptr},
      {-1, WeatherStatus::Rain, "RainButton", PrecipitationType::Rain, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    world().Reset();
    Build();
    // The level as designed is in the rain, with a storm's lightning on, when the picture reopens.
    Script()->UpdateWeatherButton();
    // Lightning is on so that Snow can be seen to switch it off and a refused value to leave it
    // alone.
    WeatherEffects::SetLightning(true);
    // Cleared after the build and the step to Rain, so that what is counted comes from the restore
    // alone.
    AudioBank::ClearFired();
    LogCapture log;
    ASSERT_TRUE(zoravel::SnapshotHooks::setWeather);
    zoravel::SnapshotHooks::setWeather(*bar, static_cast<WeatherStatus>(c.saved));
    EXPECT_EQ(Script()->GetCurrentWeather(), c.status);
    EXPECT_EQ(zoravel::SnapshotHooks::currentWeather(*bar), c.status);
    EXPECT_EQ(Shown(), std::vector<std::string>{c.button});
    EXPECT_EQ(Sky().precipitation, c.precipitation);
    if (c.sound) {
      EXPECT_EQ(Fired(c.sound), 1);
      EXPECT_EQ(AudioBank::fired().size(), 1u);
      if (c.status == WeatherStatus::Snow) {
        EXPECT_FALSE(Sky().lightning);
      }
    } else {
      EXPECT_TRUE(AudioBank::fired().empty());
      EXPECT_TRUE(Sky().lightning);  // untouched
      EXPECT_TRUE(log.Contains("is not a weather"));
    }
  }
}

// The saved state is in the manager before the marker is made, since the marker reads it shortly
// after. The entry is found by the bar's object name. Saving into an empty state then has to give
// the same weather back.
TEST_F(CommandBarTest, AReopenedPictureRestoresTheWeatherThroughItsMarker) {
  auto& manager = zoravel::GameStateManager::Instance();
  auto state = std::make_shared<zoravel::GameState>();
  zoravel::ObjectSituation s;
  s.weatherStatus = WeatherStatus::Hail;
  state->positions.Set("CommandBar", s);
  manager.currentGameState = state;
  Build();
  bar->AddComponent<zoravel::LoadableNonPositionalObject>();
  Frames(3);  // the marker restores 0.01 s after it is made
  EXPECT_EQ(Script()->GetCurrentWeather(), WeatherStatus::Hail);
  EXPECT_EQ(Shown(), std::vector<std::string>{"HailButton"});
  EXPECT_EQ(Sky().precipitation, PrecipitationType::Hail);

  zoravel::GameState snapshot;
  bar->GetComponent<zoravel::LoadableNonPositionalObject>()->SaveIntoGameState(snapshot);
  ASSERT_NE(snapshot.positions.Find("CommandBar"), nullptr);
  EXPECT_EQ(snapshot.positions.Find("CommandBar")->weatherStatus, WeatherStatus::Hail);
}

// Both ways home stop lightning and precipitation but leave the bar's own status alone, so the
// next step goes on from Lightning to Snow. Only the bar's home button sounds a tap.
TEST_F(CommandBarTest, HomeQuietsTheWeatherFirst) {
  Build();
  Script()->status = WeatherStatus::Rain;
  Script()->UpdateWeatherButton();
  ASSERT_TRUE(Sky().lightning);
  ASSERT_EQ(Sky().precipitation, PrecipitationType::Rain);
  world().CreateObject("Home")->AddComponent<zoravel::UIManager>()->LoadHome();
  EXPECT_FALSE(Sky().lightning);
  EXPECT_EQ(Sky().precipitation, PrecipitationType::None);
  EXPECT_EQ(Script()->GetCurrentWeather(), WeatherStatus::Lightning);  // the bar keeps its state

  Script()->UpdateWeatherButton();  // snow
  AudioBank::ClearFired();
  Script()->OnHomeButtonClicked();
  EXPECT_FALSE(Sky().lightning);
  EXPECT_EQ(Sky().precipitation, PrecipitationType::None);
  EXPECT_EQ(Fired("Tap"), 1);
  EXPECT_EQ(Script()->GetCurrentWeather(), WeatherStatus::Snow);
}

// Without the weather object the start neither hides buttons nor fires a sound, but the settings
// can still be written. The script is called directly because Tap would click all five visible
// buttons.
TEST_F(CommandBarTest, WithoutTheWeatherObjectTheButtonsStayAsTheSceneMadeThemButTapsStillWork) {
  Build(false);
  EXPECT_EQ(Shown().size(), 5u);  // nothing hidden
  EXPECT_EQ(Fired("Clear"), 0);
  EXPECT_EQ(WeatherEffects::active(), nullptr);
  Script()->OnWeatherButtonDidPress();
  EXPECT_EQ(Script()->GetCurrentWeather(), WeatherStatus::Rain);
  EXPECT_EQ(Shown(), std::vector<std::string>{"RainButton"});
  EXPECT_EQ(Sky().precipitation, PrecipitationType::Rain);
  EXPECT_FLOAT_EQ(Sky().precipitationIntensity, 0.15f);
  EXPECT_EQ(Fired("Tap"), 1);
  EXPECT_EQ(Fired("Perturbation"), 1);
}

TEST_F(CommandBarTest, TheCameraButtonIsThereAndDoesNothingYet) {
  Build();
  const auto before = Sky().precipitation;
  AudioBank::ClearFired();
  // SendMessage returns how many receivers took the message, so 1 proves that the method exists
  // although nothing changes.
  EXPECT_EQ(bar->SendMessage("OnCameraButtonDidPress"), 1);
  EXPECT_EQ(Sky().precipitation, before);
  EXPECT_TRUE(AudioBank::fired().empty());
}

}  // namespace
