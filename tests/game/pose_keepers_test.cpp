// Keeping objects almost level and at their depth.
#include <gtest/gtest.h>

#include "game/drag/pose_keepers.h"
#include "support/world_fixture.h"

using zoravel::ClampRotation;

namespace {

// Runs two components that correct an object's pose at each update: one limits its turn about z,
// the other restores the depth it had when the component began. Each test sets a pose, steps a
// frame and reads the result.
class PoseKeepersTest : public testing_support::WorldTest {};

TEST_F(PoseKeepersTest, ClampRotationRuleAsATable) {
  struct Case {
    float in, out;
  };
  // With a limit of 1, angles between the limit and 355 become 1 and those from 355 up to 359
  // become 359, so 354.9 and 355 land on opposite sides.
  for (Case c : {Case{0, 0}, Case{0.5f, 0.5f}, Case{1, 1}, Case{3, 1}, Case{90, 1}, Case{350, 1}, Case{354.9f, 1},
                 Case{355, 359}, Case{357, 359}, Case{358.9f, 359}, Case{359, 359}, Case{359.5f, 359.5f}})
    EXPECT_FLOAT_EQ(ClampRotation::Clamped(c.in, 1), c.out) << c.in;

  engine::Object* o = world().CreateObject("o");
  o->AddComponent<ClampRotation>();
  o->transform().SetRotation(engine::Quat::FromZ(-3));  // 3 degrees clockwise
  Frames(1);
  EXPECT_NEAR(o->transform().eulerAngles().z, 359, 1e-3);
  // Ten degrees clockwise reads as 350, below 355, so it ends at 1 and not at 359.
  o->transform().SetRotation(engine::Quat::FromZ(-10));
  Frames(1);
  EXPECT_NEAR(o->transform().eulerAngles().z, 1, 1e-3);
}

TEST_F(PoseKeepersTest, DepthIsSetBackAtTheNextUpdate) {
  engine::Object* o = world().CreateObject("o");
  o->transform().SetPosition({1, 2, 4});
  o->AddComponent<zoravel::FixZForCamera>();
  Frames(1);
  o->transform().SetPosition({5, 6, -2});
  Frames(1);
  EXPECT_EQ(o->transform().position(), (engine::Vec3{5, 6, 4}));
}

}  // namespace
