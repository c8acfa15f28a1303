// Five taps on the weather button of a small seaside scene: clouds, rain, storm, snow, hail and
// clouds again, with the bar's sounds, and a screenshot of each weather.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/audio/audio_bank.h"
#include "engine/core/random.h"
#include "engine/core/scene_file.h"
#include "engine/frontend/scenario.h"
#include "engine/weather/weather_effects.h"
#include "engine/weather/weather_effects_2d.h"
#include "game/world/commands_manager_script.h"
#include "support/render_fixture.h"

using namespace engine;
using zoravel::CommandsManagerScript;
using WeatherStatus = CommandsManagerScript::WeatherStatus;

namespace {

std::string Fixture(const std::string& rel) { return ZORAVEL_TEST_FIXTURES "/" + rel; }

class WeatherScenarioTest : public testing_support::RenderTest {
 protected:
  // The game's own art, templates and sounds; the scene itself is a test fixture.
  WeatherScenarioTest() : RenderTest(testing_support::GameAssets(), 960, 540) {}

  // A failed ASSERT leaves only this helper, not the test that called it; the test's own null
  // checks on the bar and the weather then stop it.
  void OpenBay() {
    auto json = SceneFile::ReadJson(Fixture("assets/scenes/WeatherBay.json"));
    ASSERT_TRUE(json);
    ASSERT_TRUE(world().BuildFromJson(*json, "scenes/WeatherBay.json", nullptr, false));
  }
  // Counts whole names only, so "Tap" matches "SfxCustom_Tap" and no longer name that begins the
  // same way.
  static int Fired(const std::string& event) {
    const auto& f = AudioBank::fired();
    return static_cast<int>(std::count(f.begin(), f.end(), "SfxCustom_" + event));
  }
};

TEST_F(WeatherScenarioTest, FiveTapsCycleTheWeathersWithTheirSounds) {
  // Seeded before the scene is built, so that random draws made while loading also come from the
  // fixed sequence. The fired list is likewise emptied before OpenBay, because the sound of the
  // level's start is one of the two "Clear" events expected below.
  Random::Seed(2024);
  AudioBank::ClearFired();
  OpenBay();
  auto* bar = world().FindObjectOfType<CommandsManagerScript>();
  auto* weather = world().FindObjectOfType<WeatherEffects2D>();
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(weather, nullptr);

  std::filesystem::path out;
  if (const char* dir = std::getenv("ZORAVEL_TEST_PNG_DIR")) out = dir;
  else out = std::filesystem::temp_directory_path() / "zoravel-weather-shots";
  std::filesystem::create_directories(out);

  std::string err;
  auto s = Scenario::Load(Fixture("../scenarios/weather_cycle.json"), err);
  ASSERT_TRUE(s) << err;
  ScenarioPlayer player(std::move(*s), out);
  // Starts with the weather before any tap and grows only when the weather differs from the last
  // entry, so five changes give six entries however many frames each weather lasts.
  std::vector<WeatherStatus> seen{bar->GetCurrentWeather()};
  int maxDrops = 0, strikes = 0;
  int flashFrames = 0;
  while (!player.done()) {
    player.BeforeFrame();
    Frames(1);
    player.AfterFrame();
    if (bar->GetCurrentWeather() != seen.back()) seen.push_back(bar->GetCurrentWeather());
    // Drops are a momentary number, so the peak is kept; the strike count is simply overwritten,
    // and its last reading is the one judged.
    maxDrops = std::max(maxDrops, static_cast<int>(weather->drops().size()));
    strikes = weather->strikeCount();
    if (weather->flash() > 0.3f) ++flashFrames;
  }
  EXPECT_EQ(player.errors(), 0);
  const std::vector<WeatherStatus> cycle{WeatherStatus::Cloud, WeatherStatus::Rain, WeatherStatus::Lightning,
                                         WeatherStatus::Snow, WeatherStatus::Hail, WeatherStatus::Cloud};
  // The whole list is compared, so a skipped weather, a repeated one or a wrong order each fails.
  EXPECT_EQ(seen, cycle);
  EXPECT_EQ(Fired("Tap"), 5);
  // Four of the five taps bring rain, storm, snow or hail; the fifth brings the clouds back and is
  // counted under "Clear".
  EXPECT_EQ(Fired("Perturbation"), 4);
  EXPECT_EQ(Fired("Clear"), 2);  // the level's start, and the clouds coming back
  EXPECT_GE(Fired("Thunder"), 1);
  EXPECT_GE(strikes, 2);
  EXPECT_GT(maxDrops, 300);
  EXPECT_GT(weather->splashCount(), 100);
  EXPECT_GE(flashFrames, 6);  // the storm's flashes are seen
  // Only the presence of each picture is checked, not its pixels; EXPECT lets the loop go on and
  // name every one that is missing.
  for (const char* shot : {"weather_0_cloud", "weather_1_rain", "weather_2_storm", "weather_2_storm_dark", "weather_3_snow", "weather_4_hail",
                           "weather_5_cloud"})
    EXPECT_TRUE(std::filesystem::exists(out / (std::string(shot) + ".png"))) << shot;
}

}  // namespace
