// Panning the level camera with fingers: which presses may pan, the pan and coast distances, the
// vertical clamp, several fingers and cancelled touches.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/render/camera.h"
#include "game/app/global_vars.h"
#include "game/camera/camera_handler.h"
#include "support/world_fixture.h"

using namespace engine;
using zoravel::CameraHandler;
using zoravel::GlobalVars;

namespace {

// 1280 x 720 pixels, camera size 5: 72 pixels per unit; a quarter of the width is 320 pixels.
class CameraHandlerTest : public testing_support::WorldTest {
 protected:
  // Builds the camera and its handler afresh for each test, but runs no frame: the tests do that
  // themselves, so they can still move the camera or change the handler's fields before its start.
  // The dragging flag is put off here so that finding it on after a frame proves that the handler
  // did it.
  void SetUp() override {
    WorldTest::SetUp();
    Physics2D::SetGravity({0, 0});
    GlobalVars::BackgroundDraggingEnable = false;  // the handler switches it on at start
    cam = world().CreateObject("Main Camera");
    cam->tag = "MainCamera";
    // The camera looks at the origin, which is therefore under pixel (640, 360), the point most
    // tests press. The depth of -10 has to outlast panning, as one test checks.
    cam->transform().SetPosition({0, 0, -10});
    cam->AddComponent<Camera>();
    handler = cam->AddComponent<CameraHandler>();
  }
  float CamX() const { return cam->transform().position().x; }
  float CamY() const { return cam->transform().position().y; }
  Object* cam = nullptr;
  CameraHandler* handler = nullptr;
};

// One press on an object at the origin. The colliders and the layer decide together whether the
// finger may pan, and pans holds the expected answer.
struct PressCase {
  const char* what;
  std::function<void(Object&)> build;  // colliders under the screen centre
  int layer;
  bool pans;
};

class PressOn : public CameraHandlerTest, public ::testing::WithParamInterface<PressCase> {};

// The press alone decides. A finger that went down on a blocking collider stays blocked even after
// it slides out onto empty background, so both moves must leave the camera at 0. A free finger
// pans 5 units with the first 320 pixels, already past the 4.9 asked for.
TEST_P(PressOn, PansOnlyWhenNoBlockingColliderIsUnderTheFinger) {
  const PressCase& c = GetParam();
  Object* thing = world().CreateObject("Thing");
  thing->layer = c.layer;
  c.build(*thing);
  Frames(1);
  EXPECT_TRUE(GlobalVars::BackgroundDraggingEnable);
  Input::FingerDown(0, {640, 360});
  Frames(1);
  Input::FingerMove(0, {320, 360});  // a quarter of the screen, out onto empty background
  Frames(1);
  Input::FingerMove(0, {200, 360});
  Frames(1);
  if (c.pans)
    EXPECT_GT(CamX(), 4.9f) << c.what;
  else
    EXPECT_FLOAT_EQ(CamX(), 0) << c.what;
}

// Boxes and polygons on layer 8 block, triggers included; circles do not, and a large circle does
// not hide a box at the same place. The same box on layer 0 lets the finger pan. Tests are named
// by index because the descriptions hold spaces, which a test name may not have.
INSTANTIATE_TEST_SUITE_P(
    Cases, PressOn,
    ::testing::Values(
        PressCase{"a box on the draggable layer", [](Object& o) { o.AddComponent<BoxCollider2D>(); }, 8, false},
        PressCase{"a polygon sensor on the draggable layer",
                  [](Object& o) { o.AddComponent<PolygonCollider2D>()->isTrigger = true; }, 8, false},
        PressCase{"a circle on the draggable layer", [](Object& o) { o.AddComponent<CircleCollider2D>(); }, 8, true},
        PressCase{"a circle over a box",
                  [](Object& o) {
                    o.AddComponent<CircleCollider2D>()->radius = 2;
                    o.AddComponent<BoxCollider2D>();
                  },
                  8, false},
        PressCase{"a box on another layer", [](Object& o) { o.AddComponent<BoxCollider2D>(); }, 0, true},
        PressCase{"nothing", [](Object&) {}, 8, true}),
    [](const ::testing::TestParamInfo<PressCase>& info) { return "Case" + std::to_string(info.index); });

// Panning moves the camera 20 units for a full screen width, so 320 of 1280 pixels give 5 units.
// The coast after it starts at the capped speed of 3 per frame: 5, then 8, then 11.
TEST_F(CameraHandlerTest, AQuarterScreenSwipePansFiveUnitsAndCoastsThreePerFrame) {
  Frames(1);
  Input::FingerDown(0, {640, 360});
  Frames(1);
  Input::FingerMove(0, {320, 360});
  Frames(1);
  EXPECT_NEAR(CamX(), 5, 1e-4f);
  EXPECT_FLOAT_EQ(handler->_velocity.x, 3) << "min(5 x 0.8, 3)";
  EXPECT_TRUE(GlobalVars::returnToBoatDisabled);
  Input::FingerUp(0, {320, 360});
  Frames(1);
  EXPECT_TRUE(handler->_underInertia);
  EXPECT_NEAR(CamX(), 8, 1e-4f) << "the first coast step in the frame of the lift";
  Frames(1);
  EXPECT_NEAR(CamX(), 11, 1e-4f);
  float last = CamX(), step = 3;
  // Two hundred frames are enough for the coast to die out. The small tolerance only allows for
  // float rounding, and the assertion ends the test at the first step that grows.
  for (int i = 0; i < 200; ++i) {
    Frames(1);
    const float now = CamX();
    ASSERT_LE(now - last, step + 1e-4f) << "the steps only shrink";
    step = now - last;
    last = now;
  }
  EXPECT_FLOAT_EQ(step, 0);
  EXPECT_FALSE(handler->_underInertia) << "coasting ends after SmoothTime";
  EXPECT_FLOAT_EQ(CamY(), 0);
  EXPECT_FLOAT_EQ(cam->transform().position().z, -10);
}

// Vertical panning also covers 20 units for a full screen height. 72 of 720 pixels ask for 2
// units, from 7.5 to 9.5, and the upper bound holds the camera at 8.
TEST_F(CameraHandlerTest, PannedUpPastTheTopStopsAtEightWithAVelocityOfPointThree) {
  cam->transform().SetPosition({0, 7.5f, -10});
  Frames(1);
  Input::FingerDown(0, {640, 360});
  Frames(1);
  Input::FingerMove(0, {640, 288});  // a tenth of the height down: the view goes up by 2
  Frames(1);
  EXPECT_FLOAT_EQ(CamY(), 8);
  EXPECT_NEAR(handler->_velocity.y, 0.3f, 1e-5f);
  Input::FingerUp(0, {640, 288});
  Frames(60);
  EXPECT_FLOAT_EQ(CamY(), 8) << "coasting never passes the bound";
  // And at the bottom the camera stops at -5.
  Input::FingerDown(1, {640, 100});
  Frames(1);
  // 600 pixels up ask for about 16.7 units down, from 8 to about -8.7, so the lower bound is what
  // stops the camera.
  Input::FingerMove(1, {640, 700});
  Frames(1);
  EXPECT_FLOAT_EQ(CamY(), -5);
}

// While finger 0 pans, the 128 pixels that finger 1 moves are neither applied nor forgotten. Its
// stored position stays at 800, so once finger 0 is gone the next move counts from there: 800 -
// 608 = 192 pixels, 3 units, from 1 to 4. Had the stored position followed the finger, the camera
// would stop at 2.
TEST_F(CameraHandlerTest, OfTwoFreeFingersOnlyTheFirstPansAndTheOtherKeepsItsOldPosition) {
  Frames(1);
  Input::FingerDown(0, {400, 360});
  Input::FingerDown(1, {800, 360});
  Frames(1);
  Input::FingerMove(0, {336, 360});  // 64 pixels: 1 unit
  Input::FingerMove(1, {672, 360});
  Frames(1);
  EXPECT_NEAR(CamX(), 1, 1e-4f);
  Input::FingerUp(0, {336, 360});
  Frames(1);
  EXPECT_FALSE(handler->_underInertia) << "another finger still pans";
  Input::FingerMove(1, {608, 360});  // 192 pixels since it went down: 3 units
  Frames(1);
  EXPECT_NEAR(CamX(), 4, 1e-4f);
}

// A cancel, unlike a lift, leaves the finger's entry in touchesLastPosition. When finger 0 then
// lifts, finger 1 still counts as present and no coast begins, just as with two fingers really
// down.
TEST_F(CameraHandlerTest, ACancelledTouchStaysAndCoastingThenNeverStarts) {
  Frames(1);
  Input::FingerDown(0, {640, 360});
  Input::FingerDown(1, {900, 360});
  Frames(1);
  Input::FingerMove(0, {576, 360});
  Frames(1);
  ASSERT_NEAR(CamX(), 1, 1e-4f);
  Input::FingerCancel(1);
  Frames(1);
  EXPECT_EQ(handler->touchesLastPosition.count(1), 1u);
  Input::FingerUp(0, {576, 360});
  Frames(1);
  EXPECT_FALSE(handler->_underInertia);
  const float x = CamX();
  Frames(10);
  EXPECT_FLOAT_EQ(CamX(), x);
}

// Switching the flag off pauses a coast without ending it. A finger that presses and moves
// meanwhile pans nothing; it is still held when the flag comes back but does not move in that
// frame, so the gain in x is the coast going on.
TEST_F(CameraHandlerTest, WithBackgroundDraggingOffEverythingFreezesCoastingIncluded) {
  Frames(1);
  Input::FingerDown(0, {640, 360});
  Frames(1);
  Input::FingerMove(0, {320, 360});
  Frames(1);
  Input::FingerUp(0, {320, 360});
  Frames(1);
  GlobalVars::BackgroundDraggingEnable = false;
  const float x = CamX();
  Frames(5);
  EXPECT_FLOAT_EQ(CamX(), x);
  Input::FingerDown(1, {640, 360});
  Frames(1);
  Input::FingerMove(1, {320, 360});
  Frames(1);
  EXPECT_FLOAT_EQ(CamX(), x);
  GlobalVars::BackgroundDraggingEnable = true;
  Frames(1);
  EXPECT_GT(CamX(), x) << "coasting goes on where it stopped";
}

// The first frame lets the handler see the camera at 0 before it is moved to 20. One pixel pans
// only about 0.016 units, yet the measured change is about 20, which times 0.8 would be 16 without
// the cap.
TEST_F(CameraHandlerTest, APanAfterAnotherWriterMovedTheCameraCoastsAtMostThree) {
  Frames(1);
  cam->transform().SetPosition({20, 0, -10});  // a follow camera moved it meanwhile
  Input::FingerDown(0, {640, 360});
  Frames(1);
  Input::FingerMove(0, {639, 360});
  Frames(1);
  EXPECT_FLOAT_EQ(handler->_velocity.x, 3) << "measured from the stale position, then clamped";
}

// The log capture has to exist before the first frame, in which the handler reports the bad
// bounds. The short pan asks for about 0.28 units up from 20, and the standard top of 8 pulls the
// camera down instead.
TEST_F(CameraHandlerTest, BadBoundsFallBackToTheStandardOnes) {
  LogCapture log;
  handler->BoundsY = {3};
  cam->transform().SetPosition({0, 20, -10});
  Frames(1);
  EXPECT_TRUE(log.Contains("BoundsY needs two values"));
  Input::FingerDown(0, {640, 360});
  Frames(1);
  Input::FingerMove(0, {640, 350});
  Frames(1);
  EXPECT_FLOAT_EQ(CamY(), 8);
}

// Where there is no touch screen the mouse pans the same way (driven by hand here: the game
// itself always takes the touch path).
TEST_F(CameraHandlerTest, TheMousePansFromTheBackgroundOnlyAndCoastsAfterTheRelease) {
  Object* crate = world().CreateObject("Crate");
  crate->layer = 8;
  crate->AddComponent<BoxCollider2D>();
  Frames(1);
  // Switched off only after its first frame, so that its start has run; from here on only the
  // calls by hand move the camera.
  handler->SetEnabled(false);
  auto frame = [&] {
    Frames(1);
    handler->HandleMouse();
  };
  Input::FingerDown(Input::kMouseFinger, {640, 360});  // on the crate
  frame();
  EXPECT_TRUE(handler->mouseDraggingObject);
  Input::FingerMove(Input::kMouseFinger, {320, 360});
  frame();
  EXPECT_FLOAT_EQ(CamX(), 0);
  Input::FingerUp(Input::kMouseFinger, {320, 360});
  frame();
  EXPECT_FALSE(handler->_underInertia);
  // 360 pixels right of the centre are 5 units in the world, well clear of the crate.
  Input::FingerDown(Input::kMouseFinger, {1000, 360});  // on the background
  frame();
  EXPECT_FALSE(handler->mouseDraggingObject);
  Input::FingerMove(Input::kMouseFinger, {680, 360});
  frame();
  EXPECT_NEAR(CamX(), 5, 1e-4f);
  Input::FingerUp(Input::kMouseFinger, {680, 360});
  frame();
  EXPECT_TRUE(handler->_underInertia);
}

}  // namespace
