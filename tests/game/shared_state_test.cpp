// The one reset the test runner makes between tests puts every piece of process-wide state back.
#include <gtest/gtest.h>

#include "engine/core/assets.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/storage/key_value_store.h"
#include "game/app/global_vars.h"
#include "game/app/ui_manager.h"
#include "game/common/animal_state_hooks.h"
#include "game/common/snapshot_hooks.h"
#include "game/grownup/parental_gate_wait.h"
#include "game/pictures/game_state_manager.h"
#include "game/pictures/game_storage.h"
#include "support/shared_state.h"
#include "support/world_fixture.h"

namespace {

using zoravel::GlobalVars;

// Resets once, notes the resulting state, disturbs the store, screen, language, asset root, game
// flags, hooks, managers and random numbers, then resets again and compares. The asset root, the
// hooks and the first random number are measured against what the first reset left, the rest
// against fixed defaults. The order matters: the notes must be taken before anything is changed,
// and the random number must be drawn first after each reset.
TEST(SharedState, OneResetPutsBackTheStoreTheScreenTheGlobalsTheRandomSeedTheManagersAndTheGameHooks) {
  // Starting from a reset makes the values noted below the ones a reset produces, not leftovers
  // from the start of the process.
  testing_support::ResetSharedState();
  const bool hadIslandHook = static_cast<bool>(zoravel::SnapshotHooks::isWaitingOnIsland);
  const bool hadDraggingHook = static_cast<bool>(zoravel::AnimalStateHooks::isDragging);
  const bool hadLightningSwitch = static_cast<bool>(zoravel::WeatherSwitches::setLightning);
  const auto assets = engine::Assets::Root();
  // This takes the first number of the sequence. The same number has to come up after the second
  // reset, in spite of the seed 99 set in between.
  const float firstDraw = engine::Random::Value();
  EXPECT_TRUE(hadIslandHook) << "the island installs its hook as the game loads";
  EXPECT_TRUE(hadDraggingHook) << "the animals install theirs";

  engine::KeyValueStore::Instance().SetInt("VictoryKey", 3);
  engine::Screen::SetSize(320, 200);
  engine::Platform::language = "ja";
  engine::Assets::SetRoot(testing_support::FixtureAssets());
  // Each of the three flags gets the opposite of the value expected after the reset, so one that
  // was passed over would show.
  GlobalVars::ParentalGateIsShown = true;
  GlobalVars::BackgroundDraggingEnable = false;
  GlobalVars::returnToBoatDisabled = true;
  zoravel::SnapshotHooks::isWaitingOnIsland = nullptr;
  zoravel::AnimalStateHooks::isDragging = nullptr;
  zoravel::WeatherSwitches::setLightning = [](bool) {};
  zoravel::GameStateManager::Instance().currentGameState = std::make_shared<zoravel::GameState>();
  zoravel::GameStorage::Instance();
  engine::Random::Seed(99);
  // Leaves a wrong answer on record, so the count of 0 checked below has to be the work of the
  // reset.
  zoravel::ParentalGateWait::WrongAnswer();

  testing_support::ResetSharedState();
  EXPECT_EQ(engine::Random::Value(), firstDraw) << "the random numbers start again from the fixed seed";
  EXPECT_FALSE(zoravel::ParentalGateWait::IsResting());
  EXPECT_EQ(zoravel::ParentalGateWait::wrongAnswers(), 0);
  // GetInt gives back its second argument when the key is missing, so -1 means that the stored 3
  // was removed and not just set to 0.
  EXPECT_EQ(engine::KeyValueStore::Instance().GetInt("VictoryKey", -1), -1);
  EXPECT_EQ(engine::Screen::width, 1280);
  EXPECT_EQ(engine::Screen::height, 720);
  EXPECT_EQ(engine::Screen::safeArea.width, 1280);
  EXPECT_EQ(engine::Platform::language, "en");
  EXPECT_EQ(engine::Assets::Root(), assets);
  EXPECT_FALSE(GlobalVars::ParentalGateIsShown);
  EXPECT_TRUE(GlobalVars::BackgroundDraggingEnable);
  EXPECT_FALSE(GlobalVars::returnToBoatDisabled);
  EXPECT_EQ(static_cast<bool>(zoravel::SnapshotHooks::isWaitingOnIsland), hadIslandHook);
  EXPECT_EQ(static_cast<bool>(zoravel::AnimalStateHooks::isDragging), hadDraggingHook);
  EXPECT_EQ(static_cast<bool>(zoravel::WeatherSwitches::setLightning), hadLightningSwitch);
  // Checked before the manager is asked for below, since Instance() could put a kept object back
  // into the world.
  EXPECT_TRUE(engine::World::Get().objects().empty()) << "the managers' kept objects are gone too";
  EXPECT_EQ(zoravel::GameStateManager::Instance().currentGameState, nullptr);
}

}  // namespace
