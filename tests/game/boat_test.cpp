// The boat and the camera that follows what the child picks up, with the real drag driver, next to
// the border follower that rewrites its own follow camera's target every frame.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "game/animals/boat_state.h"
#include "game/animals/follow_the_boat.h"
#include "game/app/global_vars.h"
#include "game/camera/camera_follow_2d.h"
#include "game/camera/follow_cameras.h"
#include "game/drag/drag_rigid_body_2d.h"
#include "game/drag/draggable.h"
#include "game/drag/follow_last_dragged_object.h"
#include "support/world_fixture.h"

using namespace engine;
using namespace zoravel;

namespace {


// Builds a boat, a crate and a camera by hand and moves them with simulated fingers. A finger
// press reaches the drag driver on the camera, which tells the picked object and, through an
// object named ReceiverObject, the followers on the camera. These choose the target that the
// follow camera then glides to. Tests step one frame before the first press so that the components
// have started, and create the ReceiverObject only where following is wanted.
class BoatTest : public testing_support::WorldTest {
 protected:
  BoatTest() : WorldTest(testing_support::GameAssets()) {}
  void SetUp() override {
    WorldTest::SetUp();
    // Without gravity the bodies stay where they are put, so movement comes from a drag or a
    // velocity set by the test.
    Physics2D::SetGravity({0, 0});
    cam = world().CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().SetPosition({0, 0, -10});
    cam->AddComponent<Camera>();
    cam->AddComponent<DragRigidBody2D>();
    // Two follow cameras sit on the same object, each with its own target. The tests read both to
    // show that the border follower does not disturb the target of the other.
    border = cam->AddComponent<DinosaursCameraFollow2D>();
    cam->AddComponent<ResetCameraToCenter>();
    borderFollower = cam->AddComponent<FollowLastDraggedObject>();
    follow = cam->AddComponent<CameraFollow2D>();
    follower = cam->AddComponent<FollowTheBoat>();

    boat = world().CreateObject("Boat");
    // The drag driver picks up objects on layer 8. On layer 0 the boat cannot be grabbed, which
    // the last test relies on.
    boat->layer = 8;
    boat->transform().SetPosition({-3, 0, 0});
    auto* r = boat->AddComponent<SpriteRenderer>();
    r->sprite = "art/savana/boat.svg";
    boatBody = boat->AddComponent<Rigidbody2D>();
    boat->AddComponent<BoxCollider2D>()->size = {5, 1.2f};
    boat->AddComponent<Draggable>();
    boatState = boat->AddComponent<BoatState>();
    // A child of the boat, one unit above its centre, so it travels along. Picking up the boat
    // makes the camera follow this object instead of the boat itself.
    boatTarget = world().CreateObject("BoatCameraTarget", &boat->transform());
    boatTarget->transform().SetLocalPosition({0, 1, 0});

    crate = world().CreateObject("Crate");
    crate->layer = 8;
    crate->transform().SetPosition({4, 0, 0});
    crate->AddComponent<Rigidbody2D>();
    crate->AddComponent<BoxCollider2D>();
    crate->AddComponent<Draggable>();

    follower->boat = boat;
    follower->mainTarget = boatTarget;
    borderFollower->boat = boat;
    borderFollower->mainTarget = boatTarget;
  }
  // The result depends on where the camera is now, so it has to be computed again once the camera
  // has moved.
  static Vec2 ScreenOf(Object* o) {
    Vec3 s = Camera::main()->WorldToScreenPoint(o->transform().position());
    return {s.x, s.y};
  }
  Object* cam = nullptr;
  Object* boat = nullptr;
  Object* boatTarget = nullptr;
  Object* crate = nullptr;
  Rigidbody2D* boatBody = nullptr;
  BoatState* boatState = nullptr;
  DinosaursCameraFollow2D* border = nullptr;
  FollowLastDraggedObject* borderFollower = nullptr;
  CameraFollow2D* follow = nullptr;
  FollowTheBoat* follower = nullptr;
};

TEST_F(BoatTest, DraggingTheBoatFollowsItsCameraTargetWhileTheBorderFollowerRewritesItsOwn) {
  world().CreateObject("ReceiverObject");
  Frames(1);
  const Vec2 at = ScreenOf(boat);
  Input::FingerDown(0, at);
  Frames(1);
  EXPECT_EQ(follow->target.get(), boatTarget);
  for (int i = 1; i <= 90; ++i) {
    // Positions are counted from the first touch, not from the last frame: 8 pixels a frame add up
    // to 720 after 90 frames.
    Input::FingerMove(0, {at.x + 8.0f * i, at.y});
    Frames(1);
    ASSERT_EQ(follow->target.get(), boatTarget) << "frame " << i;
    ASSERT_EQ(border->target.get(), nullptr) << "the boat stays inside the view: no border state";
  }
  EXPECT_GT(cam->transform().position().x, 1) << "the camera glides after the boat, looking ahead";
  EXPECT_NEAR(cam->transform().position().y, 0, 1e-4f) << "held at the middle height: no climb";
  EXPECT_FLOAT_EQ(cam->transform().position().z, -10);
  EXPECT_TRUE(boatState->isDragging);
}

// A target carried by a finger that stays put on the screen moves with the camera.
TEST_F(BoatTest, FollowingAFingerHeldTargetScrollsSidewaysButNeverClimbsPastTheTop) {
  Object* held = world().CreateObject("Held");
  follow->target = held;
  Frames(1);
  // This comes after the first frame, when the follower has already scheduled the call. Left in
  // place, it would clear the target after 2 s, long before the 660 frames below are over.
  follower->CancelInvoke("DisableTarget");  // no 2 s limit for this one
  // The offset is taken from the camera's present position, so the target keeps its distance
  // however far the camera moves, just like an object under a resting finger.
  auto place = [&](Vec2 offset) {
    const Vec3 c = cam->transform().position();
    held->transform().SetPosition({c.x + offset.x, c.y + offset.y, 0});
  };
  for (int i = 0; i < 60; ++i) {
    place({3, 2});  // inside the dead zone
    Frames(1);
  }
  EXPECT_EQ(cam->transform().position(), (Vec3{0, 0, -10}));
  // Ten seconds are enough to reach the upper limit. Sideways the camera passes 20 while its
  // height stops at exactly 8.
  for (int i = 0; i < 600; ++i) {
    place({6, 4});  // out near the top right corner
    Frames(1);
  }
  EXPECT_GT(cam->transform().position().x, 20) << "the landscape scrolls under a boat held at the edge";
  EXPECT_FLOAT_EQ(cam->transform().position().y, 8) << "up to the camera's highest point, no further";
  follow->target = nullptr;
  const Vec3 rest = cam->transform().position();
  Frames(5);
  EXPECT_EQ(cam->transform().position(), rest);
}

TEST_F(BoatTest, EachPickUpRetargetsAndTheFirstReleaseClearsTheTarget) {
  world().CreateObject("ReceiverObject");
  Frames(1);
  Input::FingerDown(0, ScreenOf(boat));
  Frames(1);
  // Computed only now, because the camera may have moved in the frame since the boat was picked
  // up.
  Input::FingerDown(1, ScreenOf(crate));
  Frames(1);
  EXPECT_EQ(follow->target.get(), crate) << "a pick-up other than the boat is followed itself";
  Input::FingerUp(0, ScreenOf(boat));
  Frames(1);
  EXPECT_EQ(follow->target.get(), nullptr) << "even though the crate is still carried";
  EXPECT_EQ(GlobalVars::draggedObjects.Count(), 1);
  const Vec3 still = cam->transform().position();
  Frames(10);
  EXPECT_EQ(cam->transform().position(), still) << "no target: the camera stays";
}

TEST_F(BoatTest, WithoutAReceiverObjectNothingIsFollowed) {
  Frames(1);
  // The same press as in the tests above, but with no ReceiverObject. The boat itself still learns
  // of the drag, the camera does not.
  Input::FingerDown(0, ScreenOf(boat));
  Frames(5);
  EXPECT_TRUE(boatState->isDragging);
  EXPECT_EQ(follow->target.get(), nullptr);
}

TEST_F(BoatTest, ASceneTargetIsFollowedForTwoSecondsOnly) {
  // Far enough from the middle to lie outside the dead zone, otherwise the camera would not move
  // at all.
  crate->transform().SetPosition({7, 0, 0});
  follow->target = crate;
  Frames(60);
  EXPECT_EQ(follow->target.get(), crate);
  EXPECT_GT(cam->transform().position().x, 0.1f);
  // 60 + 65 = 125 frames are about 2.08 s, just past the limit, while the check after 60 frames
  // falls at 1 s.
  Frames(65);
  EXPECT_EQ(follow->target.get(), nullptr);
}

TEST_F(BoatTest, WithoutTheFollowCameraItWarnsAndDoesNothing) {
  LogCapture log;
  world().DestroyImmediate(cam);
  Object* bare = world().CreateObject("Bare Camera");
  auto* f = bare->AddComponent<FollowTheBoat>();
  f->boat = boat;
  Frames(1);
  EXPECT_TRUE(log.Contains("has no CameraFollow2D"));
  bare->SendMessage("OnStartDrag", boat);
  bare->SendMessage("OnStopDrag");
  // Runs past the 2 s mark, so a delayed clearing of the target would also have to cope with the
  // missing follow camera.
  Frames(130);
}

TEST_F(BoatTest, CarriedItTurnsUprightAndLetGoItStopsDead) {
  Frames(1);
  boat->transform().SetRotation(Quat::FromZ(20));
  // Sent straight to the boat, with no finger involved, so only its own reaction is measured.
  boat->SendMessage("OnStartDrag");
  Frames(1);
  // One frame leaves 20 * 0.95 = 19 degrees. After 120 more, 19 * 0.95^120 is about 0.04, below
  // the 0.1 asked for next.
  EXPECT_NEAR(Quat::Angle(boat->transform().rotation(), Quat::identity()), 19, 0.05f) << "5 % of the way per frame";
  Frames(120);
  EXPECT_LT(Quat::Angle(boat->transform().rotation(), Quat::identity()), 0.1f);
  boatBody->SetVelocity({8, 3});
  boatBody->SetAngularVelocity(90);
  // The velocities are checked with no frame in between, so the message itself has to zero them.
  boat->SendMessage("OnStopDrag");
  EXPECT_FALSE(boatState->isDragging);
  EXPECT_EQ(boatBody->velocity(), (Vec2{0, 0}));
  EXPECT_FLOAT_EQ(boatBody->angularVelocity(), 0);
}

TEST_F(BoatTest, AFastDragReleasedLeavesTheBoatAtTheReleasePoint) {
  Frames(1);
  const Vec2 at = ScreenOf(boat);
  Input::FingerDown(0, at);
  Frames(1);
  for (int i = 1; i <= 10; ++i) {
    Input::FingerMove(0, {at.x + 20.0f * i, at.y});
    Frames(1);
  }
  // Without real speed at the release, the check below would pass even if nothing stopped the
  // boat.
  ASSERT_GT(std::fabs(boatBody->velocity().x), 1) << "it was moving fast";
  Input::FingerUp(0, {at.x + 200, at.y});
  Frames(1);
  const Vec3 released = boat->transform().position();
  // Half a second makes leftover speed visible: a single unit a second would carry the boat 0.5
  // units, far beyond the 0.01 allowed.
  Frames(30);
  EXPECT_NEAR(boat->transform().position().x, released.x, 0.01f);
  EXPECT_NEAR(boat->transform().position().y, released.y, 0.01f);
}

TEST_F(BoatTest, DisabledItLeavesTheDraggableLayerAndFreezes) {
  Frames(1);
  // A sorting order and a speed other than zero, so that the resets done by DisableDrag show.
  boat->GetComponent<SpriteRenderer>()->sortingOrder = 5;
  boatBody->SetVelocity({2, 0});
  boatState->DisableDrag();
  EXPECT_EQ(boat->layer, 0);
  EXPECT_TRUE(boatBody->isKinematic());
  EXPECT_EQ(boat->GetComponent<SpriteRenderer>()->sortingOrder, 0);
  EXPECT_EQ(boatBody->velocity(), (Vec2{0, 0}));
  Input::FingerDown(0, ScreenOf(boat));
  Frames(2);
  EXPECT_FALSE(boatState->isDragging) << "out of the drag driver's reach";
  Input::FingerUp(0, ScreenOf(boat));
  Frames(1);
  boatState->EnableDrag();
  EXPECT_EQ(boat->layer, 8);
  EXPECT_TRUE(boatBody->isKinematic()) << "enabling changes the layer only";
}

}  // namespace
