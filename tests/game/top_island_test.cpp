// The top island: waiting, coming to life, and parking on the top spot.
#include <gtest/gtest.h>

#include "engine/audio/audio_bank.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "game/animals/top_island.h"
#include "game/app/global_vars.h"
#include "game/pictures/game_state_manager.h"
#include "game/pictures/loadable_objects.h"
#include "support/world_fixture.h"

using namespace zoravel;
using engine::Vec3;

namespace {

// Each test loads the "Island" scene anew and fetches the pointers from it again, since they
// belong to that scene's objects.
class TopIslandTest : public testing_support::WorldTest {
 protected:
  engine::Object* koala = nullptr;
  AnimalFreedomState* state = nullptr;
  TopIslandManager* spot = nullptr;
  void SetUp() override {
    WorldTest::SetUp();
    ASSERT_TRUE(world().LoadSceneNow("Island"));
    koala = world().Find("Koala");
    state = koala->GetComponent<AnimalFreedomState>();
    spot = world().Find("TopSpot")->GetComponent<TopIslandManager>();
    Frames(2);
    // Sounds fired while the scene settles are dropped, so each count starts at zero.
    engine::AudioBank::ClearFired();
  }
  // Counts exact matches only: the name is given without its "SfxCustom_" prefix, and each true
  // comparison adds 1.
  int Fired(const std::string& name) {
    int n = 0;
    for (const auto& f : engine::AudioBank::fired()) n += f == "SfxCustom_" + name;
    return n;
  }
  // Moves the animal without any drag message, so a test that wants it held sends "OnStartDrag"
  // first.
  void Carry(Vec3 to) {
    koala->transform().SetPosition(to);
    Frames(1);
  }
  engine::Rigidbody2D* body() { return koala->GetComponent<engine::Rigidbody2D>(); }
};

TEST_F(TopIslandTest, WaitingSmallThenAliveOnTheFirstPickUpOnly) {
  EXPECT_TRUE(state->isOnTheIsland);
  EXPECT_TRUE(body()->isKinematic());
  EXPECT_TRUE(koala->GetComponent<engine::PolygonCollider2D>()->isTrigger);
  EXPECT_NEAR(koala->transform().localScale().x, 0.9f, 1e-5);
  koala->SendMessage("OnStartDrag");
  // No frame has run since the message: leaving the island happens within it, while the growing
  // takes the frames below.
  EXPECT_FALSE(state->isOnTheIsland);
  EXPECT_FALSE(body()->isKinematic());
  EXPECT_TRUE(state->IsScalingUp);
  EXPECT_EQ(Fired("AnimalIsLeavingIsland"), 1);
  Frames(10);
  EXPECT_LT(koala->transform().localScale().x, 0.9f) << "the squash before the bounce";
  Frames(30);
  EXPECT_NEAR(koala->transform().localScale().x, 1, 1e-4);
  EXPECT_FALSE(state->IsScalingUp);
  koala->SendMessage("OnStopDrag");
  koala->SendMessage("OnStartDrag");
  EXPECT_EQ(Fired("AnimalIsLeavingIsland"), 1) << "a free animal picked up again does not grow again";
}

TEST_F(TopIslandTest, AnAnimalFreeInAReopenedPictureLeavesTheIslandAtItsSavedPlace) {
  auto saved = std::make_shared<GameState>();
  ObjectSituation at;
  at.position = {2, 1, 0};
  at.rotation = engine::Quat::identity();
  saved->positions.Set("Koala", at);
  // Set before the marker component is added, so that the saved place is there when the marker
  // looks for it.
  GameStateManager::Instance().currentGameState = saved;
  koala->AddComponent<LoadablePositionalObject>();
  Frames(2);  // restored 0.01 s after the marker was made
  // The manager is shared by the whole program, so the saved state is taken out before the checks
  // and cannot reach a later test.
  GameStateManager::Instance().currentGameState.reset();
  EXPECT_FALSE(state->isOnTheIsland);
  EXPECT_FALSE(state->isDragging) << "taken off the island, not picked up";
  EXPECT_FALSE(body()->isKinematic());
  EXPECT_NEAR(koala->transform().position().x, 2, 1e-3f);
}

TEST_F(TopIslandTest, HeldTwoSecondsOnTheSpotItShrinksAndParksWhenLetGo) {
  koala->SendMessage("OnStartDrag");
  // Lets the growing finish first, so that it does not overwrite the scale set on the next line.
  Frames(40);
  koala->transform().SetLocalScale({-1, 1, 1});  // facing left
  Carry({0.4f, 2.2f, 0});
  // 125 frames of 1/60 s are about 2.08 s, just past the two seconds.
  Frames(60 * 2 + 5);
  EXPECT_TRUE(state->potentiallyGoingToTheIsland);
  EXPECT_EQ(Fired("AnimalReadyToGoToTheIsland"), 1);
  Frames(40);
  EXPECT_NEAR(koala->transform().localScale().x, -0.9f, 1e-4) << "a candidate keeps facing the way it faces";
  // Cleared first, so that the check below proves letting go has set it; the flag is global and
  // may be left over from before.
  GlobalVars::returnToBoatDisabled = false;
  koala->SendMessage("OnStopDrag");
  EXPECT_TRUE(GlobalVars::returnToBoatDisabled);
  EXPECT_EQ(spot->animalInTheIsland.get(), koala);
  EXPECT_TRUE(state->isOnTheIsland);
  EXPECT_EQ(Fired("AnimalWentToTheIsland"), 1);
  Frames(40);
  EXPECT_NEAR(koala->transform().position().x, spot->onTheIslandPosition.x, 1e-3) << "glided onto the spot";
  EXPECT_NEAR(koala->transform().localScale().x, 0.9f, 1e-4) << "parked animals face right";
}

TEST_F(TopIslandTest, TakenOutBeforeTwoSecondsNothingHappens) {
  koala->SendMessage("OnStartDrag");
  Frames(40);
  Carry({0, 2, 0});
  // With the frame inside Carry this makes 111 frames, or 1.85 s.
  Frames(110);  // about 1.9 s
  Carry({6, 0, 0});
  // Brings the time since reaching the spot to about 2.4 s, so a wait that went on after the
  // animal left would show here.
  Frames(30);
  EXPECT_FALSE(state->potentiallyGoingToTheIsland);
  EXPECT_EQ(Fired("AnimalReadyToGoToTheIsland"), 0);
  // The animal never became a candidate, so there is nothing to call off and this sound stays out
  // too.
  EXPECT_EQ(Fired("AnimalWontGoToTheIsland"), 0);
  EXPECT_NEAR(koala->transform().localScale().x, 1, 1e-4);
}

}  // namespace
