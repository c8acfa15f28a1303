// Bodies on the sea: a dropped body dives a little and comes back up to float; a boat floats level
// and rides the waves without capsizing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/audio.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "game/world/buoyancy.h"
#include "game/world/water.h"
#include "support/world_fixture.h"

using namespace engine;
using zoravel::Buoyancy;
using zoravel::Water;

namespace {

class BuoyancyTest : public testing_support::WorldTest {
 protected:
  Water* water = nullptr;
  void SetUp() override {
    WorldTest::SetUp();
    Object* o = world().CreateObject("Sea");
    water = o->AddComponent<Water>();
    water->watermesh.name = "WaterSegment";
    water->splashSounds = {"tone_a.wav"};
    water->SpawnWater(-10, 20, -3, -20);
  }
  Rigidbody2D* Body(Vec2 at, Vec2 size, float mass, float floatDepth, float rotation = 0) {
    Object* o = world().CreateObject("Body");
    o->transform().SetPosition({at.x, at.y, 0});
    o->transform().SetRotation(Quat::FromZ(rotation));
    auto* rb = o->AddComponent<Rigidbody2D>();
    rb->mass = mass;
    o->AddComponent<BoxCollider2D>()->size = size;
    auto* b = o->AddComponent<Buoyancy>();
    b->floatPoints = {{-size.x * 0.45f, -size.y / 2}, {size.x * 0.45f, -size.y / 2}};
    b->floatDepth = floatDepth;
    return rb;
  }
};

TEST_F(BuoyancyTest, ADroppedBodySplashesDivesAndComesBackUpToFloat) {
  struct Case {
    float mass, dropFrom;
  };
  for (Case c : {Case{1, 0}, Case{3, 2}, Case{0.5f, -1.5f}}) {
    SCOPED_TRACE(c.mass);
    world().Reset();
    Audio::Reset();
    SetUp();
    Rigidbody2D* rb = Body({1, c.dropFrom}, {1, 1}, c.mass, 0.3f);
    const float floating = -3 - 0.3f + 0.5f;  // the bottom 0.3 under the rest surface
    float lowest = 1e9f;
    for (int i = 0; i < 120; ++i) {
      Frames(1);
      lowest = std::min(lowest, rb->position().y);
    }
    EXPECT_LT(lowest, floating - 0.1f) << "dives under its floating height";
    EXPECT_GT(lowest, floating - 2.0f) << "but only a little";
    Frames(360);
    // Floating, on a sea still rocking from its own splash.
    const float surface = water->SurfaceHeightAt(rb->position().x);
    EXPECT_NEAR(rb->position().y, floating, 0.15f);
    EXPECT_NEAR(rb->position().y - surface, floating + 3, 0.1f);
    EXPECT_LT(std::fabs(rb->velocity().y), 0.4f);
    EXPECT_LT(std::fabs(rb->rotation()), 5.0f);
    EXPECT_FALSE(Audio::played().empty()) << "the fall was heard";
  }
}

TEST_F(BuoyancyTest, ABoatFloatsLevelAndRidesTheWaves) {
  Rigidbody2D* boat = Body({0, -2.7f}, {5, 0.9f}, 5, 0.45f);  // resting with its bottom 0.45 under
  Frames(300);
  const float rest = boat->position().y;
  EXPECT_NEAR(rest, -3 - 0.45f + 0.45f, 0.05f);
  EXPECT_LT(std::fabs(boat->rotation()), 1.0f);
  // A row of pushes under its left end sends waves past it.
  float low = rest, high = rest, tilt = 0;
  for (int k = 0; k < 4; ++k) {
    for (float x = -4; x <= -1; x += 0.2f) water->Splash(x, -0.3f, -1, false);
    for (int i = 0; i < 60; ++i) {
      Frames(1);
      low = std::min(low, boat->position().y);
      high = std::max(high, boat->position().y);
      tilt = std::max(tilt, std::fabs(boat->rotation()));
    }
  }
  EXPECT_GT(high - low, 0.05f) << "it bobs";
  EXPECT_GT(tilt, 0.5f) << "and tilts with the surface";
  EXPECT_LT(tilt, 30.0f) << "without capsizing";
  Frames(900);
  EXPECT_NEAR(boat->position().y, rest, 0.05f);
  EXPECT_LT(std::fabs(boat->rotation()), 2.0f);
}

// However it lands, on its side, far over or keel-up, a boat in the water rolls back upright by
// itself within a few seconds and floats level again.
TEST_F(BuoyancyTest, ABoatLetGoAtAnyTiltFloatsUprightWithinFiveSeconds) {
  for (float tilt : {20.0f, 60.0f, 90.0f, 120.0f, 150.0f, 180.0f, -100.0f, -135.0f, -179.0f, 300.0f, 540.0f}) {
    SCOPED_TRACE(tilt);
    world().Reset();
    Audio::Reset();
    SetUp();
    Rigidbody2D* boat = Body({0, -2.7f}, {5, 0.9f}, 5, 0.45f, tilt);
    // Upright from the frame on which it stops leaning by 10 degrees or more (rocking on the waves
    // of its own fall).
    int uprightFrom = 0;
    for (int i = 1; i <= 600; ++i) {
      Frames(1);
      if (std::fabs(Buoyancy::UprightTilt(boat->rotation())) >= 10) uprightFrom = i + 1;
    }
    EXPECT_LE(uprightFrom, 300) << "upright within 5 s, and so from then on";
    EXPECT_LT(std::fabs(Buoyancy::UprightTilt(boat->rotation())), 5.0f) << "settled upright";
    EXPECT_NEAR(boat->position().y, -3.0f, 0.1f) << "floating at its height";
  }
}

TEST_F(BuoyancyTest, ALeanIsMeasuredFromUprightAndTheTurnBackIsFullPastTheSide) {
  struct Case {
    float rotation, tilt, turn;
  };
  for (Case c : {Case{0, 0, 0}, Case{30, 30, 0.5f}, Case{-30, -30, -0.5f}, Case{90, 90, 1}, Case{135, 135, 1},
                 Case{180, 180, 1}, Case{-180, 180, 1}, Case{200, -160, -1}, Case{330, -30, -0.5f}, Case{720, 0, 0},
                 Case{-390, -30, -0.5f}, Case{NAN, 0, 0}}) {
    SCOPED_TRACE(c.rotation);
    EXPECT_NEAR(Buoyancy::UprightTilt(c.rotation), c.tilt, 1e-3f);
    EXPECT_NEAR(Buoyancy::UprightTurn(Buoyancy::UprightTilt(c.rotation)), c.turn, 1e-3f);
  }
}

TEST_F(BuoyancyTest, BeyondTheSimulatedStripTheSeaIsAtRest) {
  Rigidbody2D* rb = Body({40, -1}, {1, 1}, 1, 0.3f);
  Frames(480);
  EXPECT_NEAR(rb->position().y, -3 - 0.3f + 0.5f, 0.05f);
}

TEST_F(BuoyancyTest, BodiesAwayFromTheSeaOrNotDynamicAreLeftAlone) {
  Rigidbody2D* dry = Body({0, 3}, {1, 1}, 1, 0.3f);
  dry->gravityScale = 0;
  Rigidbody2D* parked = Body({3, -3.5f}, {1, 1}, 1, 0.3f);
  parked->SetBodyType(RigidbodyType2D::Kinematic);
  Frames(30);
  EXPECT_FLOAT_EQ(dry->position().y, 3);
  EXPECT_FLOAT_EQ(parked->position().y, -3.5f);
  EXPECT_EQ(dry->GetComponent<Buoyancy>()->submerged(), 0);
  EXPECT_EQ(parked->GetComponent<Buoyancy>()->submerged(), 0);
}

}  // namespace
