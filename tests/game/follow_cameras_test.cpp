// The level camera following a target and gliding back to its standard height.
#include <gtest/gtest.h>

#include <cmath>

#include "game/app/global_vars.h"
#include "game/camera/follow_cameras.h"
#include "support/world_fixture.h"

using namespace zoravel;
using engine::Vec3;

namespace {

// Puts one camera and one target in a small world and checks two camera behaviours, one per test.
// Each test adds its component to the camera made in SetUp, moves objects by hand and then runs
// frames so that the component can react. The base SetUp runs first, because the objects are
// created in its world.
class FollowCamerasTest : public testing_support::WorldTest {
 protected:
  engine::Object* cam = nullptr;
  engine::Object* target = nullptr;
  void SetUp() override {
    WorldTest::SetUp();
    cam = world().CreateObject("Main Camera");
    cam->transform().SetPosition({0, 0, -10});
    target = world().CreateObject("Lion");
  }
};

TEST_F(FollowCamerasTest, FollowWaitsOutsideTheDeadZoneAndRemembersTheLastRecordedPlace) {
  auto* f = cam->AddComponent<DinosaursCameraFollow2D>();
  Frames(1);
  f->target = target;
  target->transform().SetPosition({1, 0, 0});
  Frames(1);  // records only
  EXPECT_EQ(f->m_LastTargetPosition, (Vec3{1, 0, 0}));
  // Seen from the camera at (0, 0), 3.5 is under 4 across and 2 is under 3 up, so neither axis
  // leaves the zone.
  target->transform().SetPosition({3.5f, 2, 0});  // still inside 4 x 3
  Frames(3);
  EXPECT_EQ(cam->transform().position(), (Vec3{0, 0, -10}));
  EXPECT_EQ(f->m_LastTargetPosition, (Vec3{1, 0, 0})) << "inside the dead zone nothing is recorded";
  target->transform().SetPosition({6, 0, 0});
  Frames(1);
  EXPECT_FLOAT_EQ(f->m_LookAheadPos.x, 3) << "moved 5 since the last record: look ahead to the right";
  EXPECT_GT(cam->transform().position().x, 0);
  EXPECT_FLOAT_EQ(cam->transform().position().z, -10);
  // The two limits below place the resting camera between x = 2.0 and x = 2.1, with the target
  // still at 6.
  for (int i = 0; i < 600; ++i) Frames(1);
  EXPECT_LT(std::fabs(6 - cam->transform().position().x), 4.0f) << "it stops once the target is in the dead zone";
  EXPECT_GT(6 - cam->transform().position().x, 3.9f) << "and goes no further";
  f->target.reset();
  Frames(1);
  EXPECT_TRUE(f->resetLastPosition);
}

TEST_F(FollowCamerasTest, GlidesBackToTheStandardHeightUnlessPannedAway) {
  auto* r = cam->AddComponent<ResetCameraToCenter>();
  cam->transform().SetPosition({5, -3, -10});
  Frames(1);
  EXPECT_TRUE(r->anAnimalIsDragged) << "holding at start";
  r->anAnimalIsDragged = false;  // an animal was let go
  GlobalVars::returnToBoatDisabled = true;  // but the child panned
  Frames(30);
  EXPECT_FLOAT_EQ(cam->transform().position().y, -3);
  // Letting the animal go was not enough while this flag was set; clearing it releases the glide.
  GlobalVars::returnToBoatDisabled = false;
  Frames(600);
  EXPECT_NEAR(cam->transform().position().y, 1.7f, 0.01f);
  EXPECT_FLOAT_EQ(cam->transform().position().x, 5);
  EXPECT_FLOAT_EQ(cam->transform().position().z, -10);
  EXPECT_TRUE(r->anAnimalIsDragged) << "the return is finished";
}

}  // namespace
