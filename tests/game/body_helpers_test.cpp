// The body helpers: the facing flip of a carried animal, the point of balance and the collider
// overlay.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/camera.h"
#include "engine/render/debug_lines.h"
#include "game/common/animal_state_hooks.h"
#include "game/drag/center_of_mass.h"
#include "game/drag/rotate_to_follow_the_movement.h"
#include "game/drag/visible_collider.h"
#include "support/world_fixture.h"

using namespace engine;
using zoravel::AnimalStateHooks;
using zoravel::CenterOfMass;
using zoravel::RotateToFollowTheMovement;
using zoravel::VisibleCollider;

namespace {

// 72 pixels per world unit: at 60 frames a second, 12 pixels a frame is 10 units a second.
class BodyHelpersTest : public testing_support::WorldTest {
 protected:
  // The growth hook is static and outlives a test. One test installs a lambda that refers to its
  // own local variable, so the hook is cleared before each test begins. The camera is needed
  // because drag positions arrive in screen pixels and are turned into world positions through the
  // main camera.
  void SetUp() override {
    WorldTest::SetUp();
    AnimalStateHooks::isScalingUp = nullptr;
    Object* cam = world().CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().SetPosition({0, 0, -10});
    cam->AddComponent<Camera>();
  }
  void TearDown() override {
    // The recorded lines are shared by all tests and would be counted by the next one.
    DebugLines::lines().clear();
    WorldTest::TearDown();
  }
};

// A stretch of the drag at constant sideways speed; negative pixels go left.
struct Move {
  float pixelsPerFrame;
  int frames;
};

// One row of the turning test: the state of the animal, the stretches of the drag in order and the
// way it faces in the end, 1 for right and -1 for left.
struct TurnCase {
  const char* name;
  bool carried;
  bool scalingUp;
  bool threeD;
  std::vector<Move> moves;
  float facing;  // the x scale at the end
};

TEST_F(BodyHelpersTest, CarriedAnimalFacesTheWayItIsMovedFast) {
  // The limit is 10 units a second. 11 pixels a frame give 11 * 60 / 72 = 9.2 and no turn, 13 give
  // 10.8 and a turn. Slow movement keeps the present facing, whichever way it goes.
  const std::vector<TurnCase> cases = {
      {"fast to the left", true, false, false, {{-20, 10}}, -1},
      {"fast left, then slow right keeps facing left", true, false, false, {{-20, 10}, {5, 40}}, -1},
      {"fast left, then fast right turns back", true, false, false, {{-20, 10}, {20, 10}}, 1},
      {"just under 10 units a second", true, false, false, {{-11, 30}}, 1},
      {"just over 10 units a second", true, false, false, {{-13, 10}}, -1},
      {"slow right while facing right", true, false, false, {{5, 30}}, 1},
      {"not carried", false, false, false, {{-20, 10}}, 1},
      {"growing back from the island", true, true, false, {{-20, 10}}, 1},
      {"positions with depth", true, false, true, {{-20, 10}, {20, 10}, {-20, 10}}, -1},
  };
  for (const TurnCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row gets a new world, so a turn from the row before cannot show up in this one.
    SetUp();
    if (c.scalingUp) AnimalStateHooks::isScalingUp = [](const Object& o) { return o.name == "Animal"; };
    Object* a = world().CreateObject("Animal");
    // A scale other than 1 shows that the turn changes only the sign: facing left ends at -0.9,
    // not at -1.
    a->transform().SetLocalScale({0.9f, 0.9f, 1});
    auto* turn = a->AddComponent<RotateToFollowTheMovement>();
    Frames(1);
    auto send = [&](const char* msg, Vec2 p) {
      if (c.threeD) a->SendMessage(msg, Vec3{p.x, p.y, 10});
      else a->SendMessage(msg, p);
    };
    Vec2 p{640, 360};
    if (c.carried) a->SendMessage("OnStartDrag");
    // Sent for the row that is not carried as well, so the missing OnStartDrag is the only thing
    // that holds back its turn.
    send("OnStartDragPosition", p);
    for (const Move& m : c.moves)
      for (int i = 0; i < m.frames; ++i) {
        p.x += m.pixelsPerFrame;
        send("OnMovingDrag", p);
        Frames(1);
      }
    // Half a second with the finger at rest, longer than the 0.3 s a turn takes, so the final
    // scale is read.
    Frames(30);
    EXPECT_NEAR(a->transform().localScale().x, 0.9f * c.facing, 1e-4);
    EXPECT_NEAR(a->transform().localScale().y, 0.9f, 1e-4);
    EXPECT_TRUE(std::isfinite(turn->dispSpeed));
    TearDown();
  }
}

TEST_F(BodyHelpersTest, TurnTakesAnimationDurationAndWaitsForTheGrowth) {
  bool growing = true;
  // Captures the local flag by reference, so the test can end the growth in the middle of the
  // drag.
  AnimalStateHooks::isScalingUp = [&](const Object&) { return growing; };
  Object* a = world().CreateObject("Animal");
  auto* turn = a->AddComponent<RotateToFollowTheMovement>();
  Frames(1);
  a->SendMessage("OnStartDrag");
  Vec2 p{640, 360};
  a->SendMessage("OnStartDragPosition", p);
  for (int i = 0; i < 5; ++i) {
    p.x -= 20;
    a->SendMessage("OnMovingDrag", p);
    Frames(1);
  }
  EXPECT_FLOAT_EQ(a->transform().localScale().x, 1) << "no turn while the growth runs";
  // The speed is measured even while the turn is held back: 20 pixels a frame to the left are
  // about -16.7 units a second.
  EXPECT_LT(turn->dispSpeed, -10);
  growing = false;
  p.x -= 20;
  a->SendMessage("OnMovingDrag", p);
  // Read before a frame runs, so the decision to turn has to be made while the move message is
  // handled.
  EXPECT_EQ(turn->message, "LEFT");
  Frames(10);
  EXPECT_GT(a->transform().localScale().x, -1) << "still turning";
  // 10 + 9 = 19 frames are about 0.317 s, just past the 0.3 s of the turn. After the first 10, at
  // 0.167 s, it must still be on its way.
  Frames(9);  // 0.3 s in all
  EXPECT_NEAR(a->transform().localScale().x, -1, 1e-4);
  // Turning back right writes where the finger was and where it is now.
  for (int i = 0; i < 3; ++i) {
    p.x += 20;
    a->SendMessage("OnMovingDrag", p);
    Frames(1);
  }
  // Looking for the text at position 0 only makes this a test for the beginning of the message;
  // the positions after it are left open.
  EXPECT_EQ(turn->message.rfind("RIGHT (", 0), 0u) << turn->message;
}

TEST_F(BodyHelpersTest, NoTimeBetweenMovesMeansNoTurnAndNoNaN) {
  Object* a = world().CreateObject("Animal");
  auto* turn = a->AddComponent<RotateToFollowTheMovement>();
  Frames(1);
  a->SendMessage("OnStartDrag");
  a->SendMessage("OnStartDragPosition", Vec2{640, 360});
  // Set right before the message, with no frame in between that would set it again. A speed worked
  // out as distance over time would divide by zero here, and the jump of 540 pixels would
  // otherwise be far above the turning limit.
  Time::deltaTime = 0;  // a paused clock
  a->SendMessage("OnMovingDrag", Vec2{100, 360});
  EXPECT_TRUE(std::isfinite(turn->dispSpeed));
  Frames(30);
  EXPECT_FLOAT_EQ(a->transform().localScale().x, 1);
  // The position is still taken over, so the next move is measured from here and not from before
  // the pause.
  EXPECT_NEAR(turn->lastPositionValue().x, Camera::main()->ScreenToWorldPoint({100, 360, 0}).x, 1e-4);
}

TEST_F(BodyHelpersTest, CentreOfMassIsSetAtCreationAndSurvivesBodyChanges) {
  Physics2D::SetGravity({0, -9.81f});
  Object* o = world().CreateObject("Floater");
  auto* rb = o->AddComponent<Rigidbody2D>();
  auto* box = o->AddComponent<BoxCollider2D>();
  box->size = {1, 2};
  auto* com = o->AddComponent<CenterOfMass>();
  // Set before the first frame runs, so the component finds its final value when it starts.
  com->Center = {0.1f, -0.6f};
  Frames(1);
  EXPECT_NEAR(rb->centerOfMass().x, 0.1f, 1e-5);
  EXPECT_NEAR(rb->centerOfMass().y, -0.6f, 1e-5);
  // A new shape, another fixture and a change of body type can each make the physics recompute the
  // balance point from the shapes. The chosen one has to hold through all of them.
  box->size = {2, 3};  // the shape is rebuilt
  o->AddComponent<CircleCollider2D>()->radius = 0.4f;  // another fixture
  Frames(2);
  rb->SetBodyType(RigidbodyType2D::Kinematic);
  Frames(1);
  rb->SetBodyType(RigidbodyType2D::Dynamic);
  Frames(2);
  EXPECT_NEAR(rb->centerOfMass().x, 0.1f, 1e-5);
  EXPECT_NEAR(rb->centerOfMass().y, -0.6f, 1e-5);
  Vec2 w = rb->worldCenterOfMass();
  // The body falls under gravity, so the expected world position is worked out from where the
  // object is now.
  Vec3 expect = o->transform().TransformPoint({0.1f, -0.6f, 0});
  EXPECT_NEAR(w.x, expect.x, 1e-3);
  EXPECT_NEAR(w.y, expect.y, 1e-3);
}

TEST_F(BodyHelpersTest, CentreOfMassWithoutABodyWarns) {
  // Capturing starts before the component is added, so no warning can slip by.
  LogCapture log;
  world().CreateObject("Bare")->AddComponent<CenterOfMass>();
  Frames(1);
  EXPECT_TRUE(log.Contains("no Rigidbody2D"));
}

TEST_F(BodyHelpersTest, ColliderOverlayDrawsOnlyWhenSwitchedOn) {
  Physics2D::SetGravity({0, 0});
  Object* a = world().CreateObject("A");
  a->transform().SetPosition({2, 1, 0});
  a->AddComponent<Rigidbody2D>();
  a->AddComponent<PolygonCollider2D>()->offset = {0.5f, 0};
  a->AddComponent<CenterOfMass>()->Center = {0, -0.2f};
  auto* overlay = a->AddComponent<VisibleCollider>();
  Object* b = world().CreateObject("B");
  b->transform().SetPosition({2, 3, 0});
  b->AddComponent<Rigidbody2D>();
  b->AddComponent<BoxCollider2D>();
  auto* joint = a->AddComponent<FixedJoint2D>();
  joint->connectedBody = b->GetComponent<Rigidbody2D>();
  Frames(1);

  DebugLines::lines().clear();
  // Called directly instead of through a frame, so the lines counted come from this one pass.
  overlay->LateUpdate();
  EXPECT_TRUE(DebugLines::lines().empty()) << "the game draws nothing";

  VisibleCollider::overlayEnabled = true;
  overlay->LateUpdate();
  // Four edges of the polygon. The first starts at A's position (2, 1) plus the offset (0.5, 0)
  // plus the corner (-0.5, -0.5), which is (2, 0.5), and the last ends there again.
  ASSERT_EQ(DebugLines::lines().size(), 4u) << "the outline only: B has no point of balance";
  EXPECT_NEAR(DebugLines::lines()[0].from.x, 2.0f, 1e-5);
  EXPECT_NEAR(DebugLines::lines()[0].from.y, 0.5f, 1e-5);
  EXPECT_NEAR(DebugLines::lines()[3].to.x, 2.0f, 1e-5) << "closed back to the first point";

  b->AddComponent<CenterOfMass>()->Center = {0, 0.3f};
  DebugLines::lines().clear();
  overlay->DrawOverlay();
  ASSERT_EQ(DebugLines::lines().size(), 4u + 1u + 12u) << "outline, centre to centre, a cube";
  // The link follows the four edges, so its index is 4. It runs from A's balance point at 1 - 0.2
  // = 0.8 to B's at 3 + 0.3 = 3.3; the twelve lines after it are the edges of the cube.
  const DebugLine& link = DebugLines::lines()[4];
  EXPECT_NEAR(link.from.y, 0.8f, 1e-5);
  EXPECT_NEAR(link.to.y, 3.3f, 1e-5);

  world().DestroyImmediate(a);
  Object* bare = world().CreateObject("NoPolygon");
  bare->AddComponent<BoxCollider2D>();
  auto* none = bare->AddComponent<VisibleCollider>();
  Frames(1);
  DebugLines::lines().clear();
  // The overlay is still switched on, but a box collider alone gives it no outline to draw.
  none->DrawOverlay();
  EXPECT_TRUE(DebugLines::lines().empty());
}

}  // namespace
