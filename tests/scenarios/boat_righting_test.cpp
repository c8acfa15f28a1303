// The boat in Savana, with the lion aboard, dragged by one of its ends by a finger: it swings over
// under the finger, and let go at whatever tilt, keel-up included, it rolls back upright by itself
// within a few seconds, and animals stack on it again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/frontend/scenario.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/camera.h"
#include "engine/storage/key_value_store.h"
#include "game/animals/boat_state.h"
#include "game/drag/drag_rigid_body_2d.h"
#include "game/drag/stackable_updater.h"
#include "game/world/buoyancy.h"
#include "support/world_fixture.h"

using namespace engine;
using namespace zoravel;

namespace {

std::string ScenarioPath(const std::string& name) { return std::string(ZORAVEL_TEST_FIXTURES) + "/../scenarios/" + name; }

constexpr int kFiveSeconds = 300;  // frames of 1/60 s
constexpr float kRocking = 10;     // degrees of lean an upright boat may rock by on the waves
constexpr float kUpright = 5;      // degrees of lean of a boat settled upright

class BoatRightingTest : public testing_support::WorldTest {
 protected:
  BoatRightingTest() : WorldTest(testing_support::GameAssets()) {}
  void SetUp() override {
    WorldTest::SetUp();
    Screen::SetSize(1280, 720);
    Input::Reset();
    KeyValueStore::Instance().DeleteAll();
  }
  void TearDown() override {
    Input::Reset();
    WorldTest::TearDown();
  }
  // Plays the scenario; `after(frame)` runs after each frame.
  static void Play(Scenario scenario, const std::function<void(int)>& after = {}) {
    ScenarioPlayer player(std::move(scenario));
    while (!player.done()) {
      player.BeforeFrame();
      Frames(1);
      player.AfterFrame();
      if (after) after(player.framesPlayed());
    }
    EXPECT_EQ(player.errors(), 0);
  }
  static Scenario Load(const std::string& file) {
    std::string err;
    auto s = Scenario::Load(ScenarioPath(file), err);
    EXPECT_TRUE(s) << err;
    return s ? *s : Scenario{};
  }
  static Scenario Parse(const std::string& text) {
    std::string err;
    auto s = Scenario::Parse(nlohmann::json::parse(text), err);
    EXPECT_TRUE(s) << err;
    return s ? *s : Scenario{};
  }
  static Object* Boat() { return world().Find("Boat"); }
  static float Lean() { return std::fabs(Buoyancy::UprightTilt(Boat()->GetComponent<Rigidbody2D>()->rotation())); }
};

// As a child does it: the lion is put aboard, then the boat is grabbed by its low end and pulled
// down and away across the sea, so that it swings over under the finger.
TEST_F(BoatRightingTest, DraggedByEitherEndItSwingsOverAndLetGoItRightsItselfAndTakesAnimalsAgain) {
  struct Case {
    const char* file;
    const char* restacked;  // the animal carried aboard once the boat is upright again
  };
  for (Case c : {Case{"boat_dragged_by_the_bow.json", "Hippo"}, Case{"boat_dragged_by_the_stern.json", "Zebra"}}) {
    SCOPED_TRACE(c.file);
    world().Reset();
    SetUp();
    float heldLean = 0, releasedLean = -1, leanFromFiveSeconds = 0;
    int releasedAt = -1;
    bool lionAboard = false;
    Play(Load(c.file), [&](int frame) {
      Object* boat = Boat();
      if (!boat) return;
      auto* state = boat->GetComponent<BoatState>();
      const bool held = world().FindObjectOfType<DragRigidBody2D>()->drags.count(0) > 0;
      if (held && heldLean == 0) lionAboard = world().Find("Animals/Lion")->GetComponent<StackableUpdater>()->ImStacked;
      if (held) heldLean = std::max(heldLean, Lean());
      if (!held && heldLean > 0 && releasedAt < 0) {
        releasedAt = frame;
        releasedLean = Lean();
        EXPECT_FALSE(state->isDragging);
      }
      if (releasedAt >= 0 && frame >= releasedAt + kFiveSeconds) leanFromFiveSeconds = std::max(leanFromFiveSeconds, Lean());
    });
    EXPECT_TRUE(lionAboard) << "the lion stood on the boat when it was grabbed";
    EXPECT_GT(heldLean, 120) << "the boat swung over under the finger";
    EXPECT_GT(releasedLean, 90) << "and was let go lying further over than on its side";
    ASSERT_GE(releasedAt, 0);
    EXPECT_LT(leanFromFiveSeconds, kRocking) << "upright from 5 s after being let go on, while another animal comes aboard";
    auto* again = world().Find(std::string("Animals/") + c.restacked)->GetComponent<StackableUpdater>();
    EXPECT_TRUE(again->ImStacked) << c.restacked << " stands on the boat again";
  }
}

// Grabbed by one end and let go at each tilt of the table: upright again within 5 s.
TEST_F(BoatRightingTest, LetGoByEitherEndAtAnyTiltItIsUprightWithinFiveSeconds) {
  struct End {
    const char* name;
    float x;  // the grabbed point beside the boat's origin, units
  };
  const char* prefix = R"([
    {"load": "Savana"}, {"wait": 60},
    {"down": 1, "object": "Animals/Lion"}, {"wait": 3},
    {"move": 1, "world": [-2.6, 6], "frames": 40},
    {"move": 1, "object": "Boat", "world": [%L%, 3.0], "frames": 60},
    {"move": 1, "object": "Boat", "world": [%L%, 3.0], "frames": 40},
    {"up": 1}, {"wait": 90},
    {"down": 0, "object": "Boat", "world": [%X%, -0.5]}, {"wait": 2},
    {"move": 0, "object": "Boat", "world": [%X%, 0.5], "frames": 20},
    {"wait": 10}])";
  for (End end : {End{"bow", 3.9f}, End{"stern", -3.9f}}) {
    for (float tilt : {0.0f, 45.0f, 90.0f, 135.0f, 180.0f, -135.0f, -90.0f, -45.0f}) {
      SCOPED_TRACE(std::string(end.name) + " at " + std::to_string(tilt));
      world().Reset();
      SetUp();
      std::string text = prefix;
      // The lion stands on the grabbed end's half, which it weighs down.
      for (size_t at; (at = text.find("%X%")) != std::string::npos;) text.replace(at, 3, std::to_string(end.x));
      for (size_t at; (at = text.find("%L%")) != std::string::npos;) text.replace(at, 3, std::to_string(end.x > 0 ? 2.0f : -2.0f));
      Play(Parse(text));
      Object* boat = Boat();
      auto* body = boat->GetComponent<Rigidbody2D>();
      auto* driver = world().FindObjectOfType<DragRigidBody2D>();
      ASSERT_EQ(driver->drags.count(0), 1u) << "the finger holds the boat";
      // The finger lets go; at that moment the boat leans by the table's tilt about the point it
      // was held by, and it is at rest.
      const Vec3 finger = Camera::main()->ScreenToWorldPoint({Input::touches()[0].position.x, Input::touches()[0].position.y, 0});
      Input::FingerUp(0, Input::touches()[0].position);
      Frames(1);
      ASSERT_EQ(driver->drags.count(0), 0u);
      const Quat turn = Quat::FromZ(tilt) * boat->transform().rotation().Inverse();
      const Vec3 pivot{finger.x, finger.y, 0};
      boat->transform().SetPosition(pivot + turn * (boat->transform().position() - pivot));
      boat->transform().SetRotation(Quat::FromZ(tilt));
      body->SetVelocity({0, 0});
      body->SetAngularVelocity(0);
      int uprightFrom = 0;  // the frame from which on it leans less than kRocking
      for (int i = 1; i <= 2 * kFiveSeconds; ++i) {
        Frames(1);
        if (Lean() >= kRocking) uprightFrom = i + 1;
      }
      EXPECT_LE(uprightFrom, kFiveSeconds) << "upright within 5 s, and so from then on; leans " << Lean();
      EXPECT_LT(Lean(), kUpright) << "settled upright";
      EXPECT_FALSE(boat->GetComponent<BoatState>()->isDragging);
    }
  }
}

}  // namespace
