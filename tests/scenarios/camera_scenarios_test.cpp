// A scripted play on a small level: a one-finger pan that coasts and stops at the camera's vertical
// bounds, then a finger on the boat that drags it while the camera follows. Drawn by the software
// renderer; the shots go to $ZORAVEL_TEST_PNG_DIR when it is set.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "engine/core/scene_file.h"
#include "engine/frontend/scenario.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/render/camera.h"
#include "engine/render/render_device.h"
#include "engine/render/texture.h"
#include "game/animals/boat_state.h"
#include "game/app/global_vars.h"
#include "game/camera/camera_follow_2d.h"
#include "game/camera/camera_handler.h"
#include "support/world_fixture.h"

using namespace engine;
using namespace zoravel;

namespace {

// The slash is joined to the macro by literal concatenation, so ZORAVEL_TEST_FIXTURES has to
// expand to a string literal.
std::string Here(const std::string& rel) { return ZORAVEL_TEST_FIXTURES "/" + rel; }

class CameraScenarioTest : public testing_support::WorldTest {
 protected:
  // The level's own templates and art; the scene itself is a test fixture.
  CameraScenarioTest() : WorldTest(testing_support::GameAssets()) {}
  // A failed ASSERT here leaves SetUp at once and gtest skips the test body, yet TearDown still
  // runs. If that happens before the folder is chosen, cleanUp is still false and nothing is
  // deleted.
  void SetUp() override {
    WorldTest::SetUp();
    SpriteCache::Clear();
    ASSERT_TRUE(RenderDevice::InitHeadless());
    auto json = SceneFile::ReadJson(Here("assets/scenes/CameraAndBoat.json"));
    ASSERT_TRUE(json.has_value());
    ASSERT_TRUE(world().BuildFromJson(*json, "CameraAndBoat.json", nullptr, false).has_value());
    if (const char* dir = std::getenv("ZORAVEL_TEST_PNG_DIR")) {
      out = dir;
    } else {
      // The process id keeps test processes running side by side out of each other's shots.
      out = std::filesystem::temp_directory_path() / ("zoravel-camera-shots-" + std::to_string(::getpid()));
      cleanUp = true;
    }
    std::filesystem::create_directories(out);
  }
  // Undoes SetUp: the world goes first, then the sprite cache, and the render device last.
  void TearDown() override {
    WorldTest::TearDown();
    SpriteCache::Clear();
    RenderDevice::Shutdown();
    if (cleanUp) std::filesystem::remove_all(out);
  }
  std::filesystem::path out;
  // Set only when `out` is the temporary folder chosen in SetUp, so a folder named by the
  // environment variable is kept with its shots.
  bool cleanUp = false;
};

TEST_F(CameraScenarioTest, APanCoastsAndStopsAtTheBoundsAndTheCameraFollowsTheDraggedBoat) {
  std::string err;
  auto s = Scenario::Load(ZORAVEL_TEST_FIXTURES "/../scenarios/camera_pan_and_boat.json", err);
  ASSERT_TRUE(s) << err;
  ScenarioPlayer player(std::move(*s), out);
  Object* cam = world().Find("Main Camera");
  Object* boat = world().Find("Boat");
  ASSERT_NE(cam, nullptr);
  ASSERT_NE(boat, nullptr);
  auto* handler = cam->GetComponent<CameraHandler>();
  auto* boatState = boat->GetComponent<BoatState>();
  auto* follow = cam->GetComponent<CameraFollow2D>();
  ASSERT_NE(follow, nullptr);
  // The camera is expected to follow this child of the boat, not the boat's own origin, so the
  // target's position is tracked apart from the boat's.
  Transform* targetTransform = boat->transform().Find("BoatCameraTarget");
  ASSERT_NE(targetTransform, nullptr);
  Object* boatTarget = &targetTransform->object();
  ASSERT_NE(handler, nullptr);

  // Frames of the script: the first pan glides in frames 31-37 and the finger lifts in 37; its
  // coast is long over by 187, when the second pan begins (188-194); the boat is taken at 344.
  float lowest = 1e9f, highest = -1e9f;
  Vec3 atStart, afterFirstLift, afterFirstCoast, afterSecondCoast, boatPicked, camPicked, boatDragged, camDragged, targetDragged;
  bool draggedSeen = false;
  while (!player.done()) {
    player.BeforeFrame();
    Frames(1);
    player.AfterFrame();
    const int f = player.framesPlayed();
    const Vec3 c = cam->transform().position();
    lowest = std::min(lowest, c.y);
    highest = std::max(highest, c.y);
    // Sampled around the gestures: 30 is just before the first glide, 39 is two frames after the
    // lift with the coast still to come, and 338 and 341 precede the taking of the boat at 344.
    if (f == 30) atStart = c;
    if (f == 39) afterFirstLift = c;
    if (f == 188) afterFirstCoast = c;
    if (f == 338) afterSecondCoast = c;
    if (f == 341) {
      boatPicked = boat->transform().position();
      camPicked = c;
    }
    // Past frame 400 the camera has had over 50 frames to catch up with the boat taken at 344.
    // Each pass overwrites the samples, so the last dragged frame is what gets compared below.
    if (boatState->isDragging && f > 400) {
      draggedSeen = true;
      ASSERT_EQ(follow->target.get(), boatTarget) << "frame " << f;
      boatDragged = boat->transform().position();
      camDragged = c;
      targetDragged = targetTransform->position();
    }
  }
  EXPECT_EQ(player.errors(), 0);
  EXPECT_EQ(atStart.x, 0);
  EXPECT_EQ(atStart.y, 0);
  EXPECT_GT(afterFirstLift.x, 4) << "the landscape followed the finger to the left: the view went right";
  EXPECT_GT(afterFirstCoast.x, afterFirstLift.x + 1) << "it coasted on after the lift";
  EXPECT_FLOAT_EQ(afterFirstCoast.y, 8) << "and stopped at the top bound";
  EXPECT_FLOAT_EQ(afterSecondCoast.y, -5) << "panned back down it stops at the bottom bound";
  // Covers every frame of the play, the boat drag included, and without the rounding slack of
  // EXPECT_FLOAT_EQ: the bounds may be touched but not overshot, even for one frame.
  EXPECT_GE(lowest, -5);
  EXPECT_LE(highest, 8);
  EXPECT_FLOAT_EQ(cam->transform().position().z, -10);

  // Stops the test here if no dragged frame was sampled, since the comparisons below would have no
  // positions to work on.
  ASSERT_TRUE(draggedSeen) << "the finger on the boat picked it up";
  EXPECT_GT(boatDragged.x, boatPicked.x + 3) << "the boat went with the finger";
  EXPECT_GT(camDragged.x, camPicked.x + 2) << "and the camera followed it";
  EXPECT_GT(camDragged.y, camPicked.y + 1) << "from the bottom bound it rose to show the boat";
  EXPECT_LT(std::fabs(targetDragged.y - camDragged.y), 3.05f) << "and rests once the boat is comfortably in view";
  EXPECT_FALSE(boatState->isDragging);
  for (const char* shot : {"camera_00_start", "camera_01_panned_up", "camera_02_panned_back", "camera_03_boat_dragged",
                           "camera_04_boat_released"})
    EXPECT_TRUE(std::filesystem::exists(out / (std::string(shot) + ".png"))) << shot;
}

}  // namespace
