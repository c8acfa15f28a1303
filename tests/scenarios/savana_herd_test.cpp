// The whole Savana herd carried onto the boat by fingers, as assets/scenarios/herd.json plays it:
// the hippo first goes for a swim (under and back up), then every animal is lifted, carried high
// over the others and set down on the pile. The all-stacked message comes once, the waiting time
// after the last animal settled, and the finale follows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/frontend/scenario.h"
#include "engine/storage/key_value_store.h"
#include "game/animals/animal_state.h"
#include "support/herd_watch.h"
#include "support/render_fixture.h"

using namespace zoravel;
using testing_support::HerdWatch;

namespace {

class SavanaHerdTest : public testing_support::RenderTest {
 protected:
  SavanaHerdTest() : RenderTest(testing_support::GameAssets(), 640, 360) {}
};

TEST_F(SavanaHerdTest, EightAnimalsCarriedByFingersStackAndTheMessageComesOnce) {
  std::string err;
  auto scenario = engine::Scenario::Load(ZORAVEL_ASSETS_DIR "/scenarios/herd.json", err);
  ASSERT_TRUE(scenario) << err;
  std::filesystem::path out;
  if (const char* dir = std::getenv("ZORAVEL_TEST_PNG_DIR")) out = dir;
  else out = std::filesystem::temp_directory_path() / "zoravel-herd-shots";
  engine::ScenarioPlayer player(std::move(*scenario), out);

  HerdWatch watch("Animals/Hippo", [](engine::Object& hippo) { return hippo.GetComponent<AnimalState>()->isUnderwater; });
  watch.onGoingUnder = [] { Keep(Frame(), "herd_hippo_going_under"); };
  while (!player.done()) {
    player.BeforeFrame();
    Frames(1);
    player.AfterFrame();
    ASSERT_TRUE(watch.AfterFrame()) << "the level is loaded in the first frame";
  }
  EXPECT_EQ(player.errors(), 0);
  watch.ExpectCarried({"Elephant", "Giraffe", "Zebra", "Lion", "Hippo", "Rhino", "Crocodile", "Flamingo"});
  watch.ExpectSwam();
  watch.ExpectStackedOnce();
  EXPECT_EQ(engine::KeyValueStore::Instance().GetInt("VictoryKey"), 1);
  EXPECT_EQ(engine::KeyValueStore::Instance().GetString("SetLevelWonGlobalKey"), "savana") << "the finale ran";
  for (const char* shot : {"herd_01_waiting", "herd_02_carried", "herd_03_under_water", "herd_04_full_stack", "herd_05_finale"})
    EXPECT_TRUE(std::filesystem::exists(out / (std::string(shot) + ".png"))) << shot;
}

}  // namespace
