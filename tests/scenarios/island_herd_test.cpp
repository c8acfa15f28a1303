// The island levels' herds carried onto the boat by fingers, as assets/scenarios/herd_<level>.json
// plays each: one animal first goes for a swim (under water and back up), then every animal, the
// one parked on the island's top spot too, is lifted (by one finger, a heavy one by two), carried
// high and set down on the pile. The whole herd stands stacked through the wait, the all-stacked
// message comes once, the finale runs, and its picture is saved into the gallery when Gallery is
// pressed.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "engine/frontend/scenario.h"
#include "engine/storage/key_value_store.h"
#include "game/animals/dinosaur_state.h"
#include "game/animals/top_island.h"
#include "game/pictures/game_storage.h"
#include "game/pictures/picture_registry.h"
#include "support/herd_watch.h"
#include "support/render_fixture.h"

using namespace zoravel;
using testing_support::HerdWatch;

namespace {

struct IslandLevel {
  const char* scene;
  const char* file;     // herd_<file>.json, and the shots' prefix
  const char* won;      // what the finale stores as the level won
  const char* swimmer;  // the animal sent for a swim
  const char* topSpot;  // the animal parked on the top spot to begin with
  const char* heavy;    // the one lifted with two fingers at once
  std::vector<std::string> herd;
};

void PrintTo(const IslandLevel& level, std::ostream* os) { *os << level.scene; }

const IslandLevel kLevels[] = {
    {"Dinosaurs", "dinosaurs", "dinosaurs", "Spinosaurus", "Stegosaurus", "Mammouth",
     {"Brontosaurus", "Triceratops", "Glyptodon", "Spinosaurus", "Elasmosaurus", "Stegosaurus", "Mammouth", "TRex"}},
    {"Australia", "australia", "australia", "Platypus", "Koala", "Kangaroo",
     {"Kangaroo", "Kiwi", "Echidna", "Koala", "Wombat", "Platypus", "Lemur", "Chamaleon"}},
    {"Pole", "pole", "pole", "Seal", "Penguin", "Walrus",
     {"Penguin", "PolarBear", "Seal", "Walrus", "ArcticFox", "SnowyOwl", "Reindeer", "Puffin"}},
};

class IslandHerdTest : public testing_support::RenderTest, public ::testing::WithParamInterface<IslandLevel> {
 protected:
  IslandHerdTest() : RenderTest(testing_support::GameAssets(), 640, 360) {}
};

TEST_P(IslandHerdTest, WholeHerdCarriedByFingersStacksAndTheFinalePictureIsSaved) {
  const IslandLevel& level = GetParam();
  std::string err;
  auto scenario = engine::Scenario::Load(std::string(ZORAVEL_ASSETS_DIR "/scenarios/herd_") + level.file + ".json", err);
  ASSERT_TRUE(scenario) << err;
  std::filesystem::path out;
  if (const char* dir = std::getenv("ZORAVEL_TEST_PNG_DIR")) out = dir;
  else out = std::filesystem::temp_directory_path() / "zoravel-island-herd-shots";
  engine::ScenarioPlayer player(std::move(*scenario), out);

  HerdWatch watch(std::string("Animals/") + level.swimmer, [](engine::Object& swimmer) {
    auto* checker = swimmer.GetComponent<DinosaursUnderwaterChecker>();
    return checker && checker->isUnderwater;
  });
  const std::string prefix = std::string("herd_") + level.file;
  watch.onGoingUnder = [&] { Keep(Frame(), prefix + "_going_under"); };
  bool parkedAtStart = false;
  while (!player.done()) {
    player.BeforeFrame();
    Frames(1);
    player.AfterFrame();
    if (!watch.started()) {
      ASSERT_TRUE(watch.AfterFrame()) << "the level is loaded in the first frame";
      ASSERT_EQ(world().activeSceneName(), level.scene);
      engine::Object* spot = world().Find("GameScene/TopSpot");
      ASSERT_NE(spot, nullptr);
      auto* island = spot->GetComponent<TopIslandManager>();
      parkedAtStart = island && island->animalInTheIsland.get() == world().Find(std::string("Animals/") + level.topSpot);
      continue;
    }
    watch.AfterFrame();
  }
  EXPECT_EQ(player.errors(), 0);
  EXPECT_TRUE(parkedAtStart) << level.topSpot << " waits on the top spot";
  watch.ExpectCarried(level.herd);
  EXPECT_EQ(watch.MostFingersOn(level.heavy), 2) << level.heavy << " was lifted with two fingers";
  for (const std::string& name : level.herd)
    EXPECT_LE(watch.MostFingersOn(name), 2) << name << ": no more than two fingers at a time";
  watch.ExpectSwam();
  watch.ExpectStackedOnce();
  EXPECT_EQ(engine::KeyValueStore::Instance().GetInt("VictoryKey"), 1);
  EXPECT_EQ(engine::KeyValueStore::Instance().GetString("SetLevelWonGlobalKey"), level.won) << "the finale ran";

  // Gallery was pressed on the finale picture: it is in a slot, marked as the finale's.
  PictureRegistry::Flush();
  int finalePictures = 0;
  for (int i = 0; i < 10; ++i) {
    const std::string key = "picture" + std::to_string(i) + "Key";
    if (!GameStorage::Instance().isFinaleFor(key)) continue;
    ++finalePictures;
    auto picture = GameStorage::getAPicture(key);
    ASSERT_TRUE(picture.has_value()) << key;
    EXPECT_TRUE(std::filesystem::exists(*picture)) << *picture;
    auto meta = GameStorage::Instance().MetaSituation(key);
    ASSERT_TRUE(meta.has_value()) << key;
    EXPECT_EQ(meta->level, level.scene);
  }
  EXPECT_EQ(finalePictures, 1) << "the finale picture was saved";
  for (const char* shot : {"_01_waiting", "_02_carried", "_03_under_water", "_04_stacked", "_05_finale"})
    EXPECT_TRUE(std::filesystem::exists(out / (prefix + shot + ".png"))) << prefix + shot;
}

INSTANTIATE_TEST_SUITE_P(Levels, IslandHerdTest, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<IslandLevel>& info) { return std::string(info.param.scene); });

}  // namespace
