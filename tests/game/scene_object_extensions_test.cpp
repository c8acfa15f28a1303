// Scene-object utilities that touch physics.
#include <gtest/gtest.h>

#include "engine/core/registry.h"
#include "engine/physics/physics2d.h"
#include "game/util/scene_object_extensions.h"
#include "support/world_fixture.h"

namespace {

// Sets a body moving and spinning, calls ResetVelocity and checks that both velocities read zero
// and that the body then holds its position for ten frames.
class SceneObjectExtensionsTest : public testing_support::WorldTest {};

TEST_F(SceneObjectExtensionsTest, ResetVelocityStopsTheBody) {
  // Gravity is off so that only leftover velocity could move the body during the frames below.
  engine::Physics2D::SetGravity({0, 0});
  engine::Object* o = world().CreateObject("Animal");
  auto* rb = o->AddComponent<engine::Rigidbody2D>();
  rb->SetVelocity({3, -2});
  rb->SetAngularVelocity(90);
  zoravel::SceneObjectExtensions::ResetVelocity(*rb);
  EXPECT_EQ(rb->velocity(), (engine::Vec2{0, 0}));
  EXPECT_EQ(rb->angularVelocity(), 0);
  engine::Vec3 before = o->transform().position();
  Frames(10);
  EXPECT_EQ(o->transform().position(), before);
}

}  // namespace
