// The island levels as a child plays them with real fingers through the drag driver: each starts
// with its herd waiting and one animal parked on the island's top spot; the spot takes another
// animal held over it for two seconds, keeps it, and a picture taken then reopens with it parked.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/camera.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/rect_transform.h"
#include "game/animals/animal_identifier.h"
#include "game/animals/tap_handler.h"
#include "game/animals/top_island.h"
#include "game/pictures/game_state_manager.h"
#include "game/pictures/loadable_objects.h"
#include "game/pictures/picture_in_gallery_manager.h"
#include "game/pictures/picture_maker_manager.h"
#include "game/pictures/picture_registry.h"
#include "support/buttons.h"
#include "support/render_fixture.h"

using namespace zoravel;
using engine::Vec3;

namespace {

struct Level {
  const char* scene;
  AnimalIdentifier::Type first;  // the level's kinds are eight values in a row from here
  const char* parked;            // on the top spot when the level starts
  const char* visitor;           // carried onto the spot by the test
};
const Level kLevels[] = {
    {"Dinosaurs", AnimalIdentifier::Type::Brontosaurus, "Stegosaurus", "Glyptodon"},
    {"Australia", AnimalIdentifier::Type::Kangaroo, "Koala", "Chamaleon"},
    {"Pole", AnimalIdentifier::Type::Penguin, "Penguin", "ArcticFox"},
};

constexpr float kWaitingScale = 0.62f, kFullScale = 0.72f;

class IslandLevelsTest : public testing_support::RenderTest {
 protected:
  IslandLevelsTest() : RenderTest(testing_support::GameAssets(), 640, 360) {}

  static engine::Object* Animal(const std::string& name) { return world().Find("Animals/" + name); }
  static AnimalFreedomState* Freedom(const std::string& name) {
    engine::Object* a = Animal(name);
    return a ? a->GetComponent<AnimalFreedomState>() : nullptr;
  }
  static TopIslandManager* Spot() {
    engine::Object* o = world().Find("GameScene/TopSpot");
    return o ? o->GetComponent<TopIslandManager>() : nullptr;
  }
  static engine::Vec2 Screen(Vec3 at) {
    const Vec3 s = engine::Camera::main()->WorldToScreenPoint(at);
    return {s.x, s.y};
  }
  // A finger on the animal, carried to `to` (a world point, followed however the camera moves)
  // and held there for `holdFrames`; lifted unless `keepDown`.
  static void CarryTo(const std::string& name, Vec3 to, int holdFrames, bool lift = true) {
    engine::Object* a = Animal(name);
    ASSERT_NE(a, nullptr) << name;
    engine::Input::FingerDown(3, Screen(a->transform().position()));
    Frames(3);
    const Vec3 from = a->transform().position();
    for (int i = 1; i <= 40; ++i) {
      const float t = i / 40.0f;
      const Vec3 lifted{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t + 2.5f * t * (1 - t) * 4, 0};
      engine::Input::FingerMove(3, Screen(lifted));
      Frames(1);
    }
    for (int i = 0; i < holdFrames; ++i) {
      engine::Input::FingerMove(3, Screen(to));
      Frames(1);
    }
    if (lift) {
      engine::Input::FingerUp(3, Screen(to));
      Frames(1);
    }
  }
  static void Press(const std::string& path) { testing_support::PressButton(path); }
  static void ExpectParked(const std::string& name, TopIslandManager* spot) {
    AnimalFreedomState* f = Freedom(name);
    ASSERT_NE(f, nullptr) << name;
    EXPECT_TRUE(f->isOnTheIsland) << name;
    EXPECT_EQ(spot->animalInTheIsland.get(), &f->object()) << name;
    EXPECT_TRUE(f->object().GetComponent<engine::Rigidbody2D>()->isKinematic()) << name;
    EXPECT_NEAR(f->object().transform().localScale().x, kWaitingScale, 1e-3) << name << " waits small";
    const Vec3 at = f->object().transform().position(), place = spot->ParkingPlace();
    EXPECT_NEAR(at.x, place.x, 0.05f) << name;
    EXPECT_NEAR(at.y, place.y, 0.05f) << name;
  }
};

TEST_F(IslandLevelsTest, EachLevelStartsWithItsOwnHerdWaitingAndOneAnimalParked) {
  for (const Level& level : kLevels) {
    SCOPED_TRACE(level.scene);
    engine::LogCapture log;
    ASSERT_TRUE(world().LoadSceneNow(level.scene));
    Frames(30);
    std::set<int> kinds;
    engine::Object* herd = world().Find("Animals");
    ASSERT_NE(herd, nullptr);
    for (engine::Object* a : herd->transform().children()) {
      auto* id = a->GetComponent<AnimalIdentifier>();
      ASSERT_NE(id, nullptr) << a->name;
      kinds.insert(static_cast<int>(id->type));
      EXPECT_EQ(a->name, AnimalIdentifier::TypeName(id->type)) << "an animal is named after its kind";
      AnimalFreedomState* f = a->GetComponent<AnimalFreedomState>();
      ASSERT_NE(f, nullptr) << a->name;
      EXPECT_TRUE(f->isOnTheIsland) << a->name;
      EXPECT_NEAR(a->transform().localScale().x, kWaitingScale, 1e-3) << a->name;
    }
    const int first = static_cast<int>(level.first);
    EXPECT_EQ(kinds.size(), 8u);
    EXPECT_EQ(*kinds.begin(), first);
    EXPECT_EQ(*kinds.rbegin(), first + 7);
    TopIslandManager* spot = Spot();
    ASSERT_NE(spot, nullptr);
    ExpectParked(level.parked, spot);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0) << log.Text();
  }
}

// A saved picture keys its objects by name and the sound events take the name as suffix: in each
// level, no two objects that are saved or that answer taps share a name.
TEST_F(IslandLevelsTest, SavedAndTappableObjectsHaveNamesOfTheirOwn) {
  for (const char* scene : {"Savana", "Dinosaurs", "Australia", "Pole"}) {
    SCOPED_TRACE(scene);
    ASSERT_TRUE(world().LoadSceneNow(scene));
    Frames(1);
    std::set<std::string> names;
    std::vector<engine::Object*> keyed;
    for (auto* l : world().FindObjectsOfType<LoadablePositionalObject>()) keyed.push_back(&l->object());
    for (auto* t : world().FindObjectsOfType<TapHandler>()) keyed.push_back(&t->object());
    for (engine::Object* o : keyed) EXPECT_TRUE(names.insert(o->name).second) << o->name << " twice";
    EXPECT_GE(names.size(), 10u);
  }
}

TEST_F(IslandLevelsTest, TheSpotTakesAnAnimalHeldOverItKeepsItAndAPictureReopensWithIt) {
  for (const Level& level : kLevels) {
    SCOPED_TRACE(level.scene);
    engine::KeyValueStore::Instance().DeleteAll();
    GameStateManager::Instance().currentGameState.reset();
    ASSERT_TRUE(world().LoadSceneNow(level.scene));
    Frames(30);
    TopIslandManager* spot = Spot();
    ASSERT_NE(spot, nullptr);
    const Vec3 place = spot->ParkingPlace();
    const Vec3 boat = world().Find("Boat")->transform().position();

    // The parked animal is carried onto the boat: the spot is free.
    CarryTo(level.parked, {boat.x, boat.y + 3, 0}, 20);
    Frames(90);
    EXPECT_FALSE(Freedom(level.parked)->isOnTheIsland);
    EXPECT_EQ(spot->animalInTheIsland.get(), nullptr) << "the spot frees itself when its animal leaves";

    // Another is held over the spot: after 1.5 s nothing yet, after 2 s it shrinks.
    AnimalFreedomState* visitor = Freedom(level.visitor);
    ASSERT_NE(visitor, nullptr);
    CarryTo(level.visitor, {place.x, place.y + 0.3f, 0}, 90, false);
    EXPECT_FALSE(visitor->potentiallyGoingToTheIsland) << "held 1.5 s";
    for (int i = 0; i < 60; ++i) {
      engine::Input::FingerMove(3, Screen({place.x, place.y + 0.3f, 0}));
      Frames(1);
    }
    EXPECT_TRUE(visitor->potentiallyGoingToTheIsland) << "held 2.5 s";
    EXPECT_LT(visitor->object().transform().localScale().y, kFullScale - 0.05f) << "shrunk as a sign it may stay";
    engine::Input::FingerUp(3, Screen({place.x, place.y + 0.3f, 0}));
    Frames(60);
    ExpectParked(level.visitor, spot);

    // It stays parked, however long the level runs.
    Frames(30 * 60);
    ExpectParked(level.visitor, spot);

    // A picture now, kept with OK; the gallery reopens it with the visitor still parked and small.
    Press("Game Main Canvas/CameraButton");
    Frames(70);
    Press("PictureMakerManager/Picture Canvas/OK");
    Frames(10);
    PictureRegistry::Flush();
    ASSERT_TRUE(world().LoadSceneNow("Gallery"));
    Frames(30);
    engine::Object* frame = world().Find("Game Main Canvas/Pictures/Frame0");
    ASSERT_NE(frame, nullptr);
    frame->GetComponent<PictureInGalleryManager>()->ShowBigPicture();
    Frames(70);
    auto* maker = world().FindObjectOfType<PictureMakerManager>();
    ASSERT_TRUE(maker->playButton->interactable);
    maker->PlayDidPress();
    testing_support::FramesUntilScene(level.scene);
    Frames(30);
    spot = Spot();
    ASSERT_NE(spot, nullptr);
    ExpectParked(level.visitor, spot);
    EXPECT_FALSE(Freedom(level.parked)->isOnTheIsland) << "the level's own parked animal stands where it was";

    // Carried off, it grows back to its full size and the spot is free again.
    CarryTo(level.visitor, {boat.x, boat.y + 3, 0}, 40);
    Frames(60);
    EXPECT_FALSE(Freedom(level.visitor)->isOnTheIsland);
    EXPECT_NEAR(Freedom(level.visitor)->object().transform().localScale().y, kFullScale, 1e-3);
    EXPECT_EQ(spot->animalInTheIsland.get(), nullptr);
    GameStateManager::Instance().currentGameState.reset();
  }
}

}  // namespace
