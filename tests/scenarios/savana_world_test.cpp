// The Savana level as a child meets it: panning and coasting, dragging the boat with the camera
// following, an animal splashing into the sea, the landscape repeating far to both sides, and the
// weather button's five weathers. Played with real touches on the real scene.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/anim/skeleton_animation.h"
#include "game/animals/animal_state.h"
#include "game/world/commands_manager_script.h"
#include "game/world/scenery_director.h"
#include "game/world/water.h"
#include "support/render_fixture.h"

using namespace zoravel;
using engine::Input;
using engine::Vec2;
using engine::Vec3;

namespace {

// Runs the loaded level frame by frame and checks how it answers to touches, camera moves and drag
// messages. SetUp loads the scene anew for each test, lets it run 30 frames and stores the main
// camera in cam, which ScreenOf and CamX read, so neither works before it. A touch test takes a
// screen point, hands it to the shared Input through Glide, Tap or direct finger calls, and runs
// frames after each change so that the game can react. It then reads back positions, played
// sounds, water velocities or the weather.
class SavanaWorldTest : public testing_support::RenderTest {
 protected:
  SavanaWorldTest() : RenderTest(testing_support::GameAssets(), 640, 360) {}
  engine::Object* cam = nullptr;
  void SetUp() override {
    RenderTest::SetUp();
    ASSERT_TRUE(world().LoadSceneNow("Savana"));
    Frames(30);
    cam = world().Find("Main Camera");
    ASSERT_NE(cam, nullptr);
  }
  // The point holds only for the camera's present position, so ask again once the view has moved.
  // A missing object records a failure but still returns {0, 0}, and the test goes on.
  Vec2 ScreenOf(const std::string& path) {
    engine::Object* o = world().Find(path);
    EXPECT_NE(o, nullptr) << path;
    return o ? cam->GetComponent<engine::Camera>()->WorldToScreenPoint(o->transform().position()).xy() : Vec2{};
  }
  void Glide(int finger, Vec2 from, Vec2 to, int frames) {
    Input::FingerDown(finger, from);
    Frames(1);
    for (int i = 1; i <= frames; ++i) {
      // The cast keeps the division from being done in whole numbers, which would hold the finger
      // at its start until the last step. From {500, 300} to {200, 250} in 8 frames, the first
      // move lands on {462.5, 293.75} and the last exactly on the target.
      Input::FingerMove(finger, from + (to - from) * (static_cast<float>(i) / frames));
      Frames(1);
    }
    Input::FingerUp(finger, to);
    Frames(1);
  }
  void Tap(Vec2 at) {
    Input::FingerDown(5, at);
    Frames(2);
    Input::FingerUp(5, at);
    Frames(1);
  }
  float CamX() const { return cam->transform().position().x; }
};

TEST_F(SavanaWorldTest, APanMovesTheCameraWhichCoastsAndStaysWithinItsHeights) {
  const float x0 = CamX();
  Glide(1, {500, 300}, {200, 250}, 8);  // the sky is free: it pans
  const float afterPan = CamX();
  EXPECT_GT(afterPan, x0 + 1) << "the landscape follows the finger";
  Frames(20);
  EXPECT_GT(CamX(), afterPan) << "it coasts on";
  const float coasting = CamX();
  Frames(150);
  // Measured from 20 frames after the release, so this bounds only the rest of the coasting, not
  // the whole of it.
  EXPECT_NEAR(CamX(), coasting, 3.1f);
  const float rest = CamX();
  Frames(30);
  EXPECT_FLOAT_EQ(CamX(), rest) << "and comes to rest";
  Glide(1, {300, 50}, {300, 350}, 4);  // a hard pull down would take it below its bounds
  Frames(60);
  EXPECT_GE(cam->transform().position().y, -5 - 1e-4f);
  EXPECT_LE(cam->transform().position().y, 8 + 1e-4f);
}

TEST_F(SavanaWorldTest, DraggingTheBoatMovesItAndTheCameraFollows) {
  engine::Object* boat = world().Find("Boat");
  const float boatX = boat->transform().position().x, camX = CamX();
  Vec2 at = ScreenOf("Boat") + Vec2{0, -15};  // on the hull, below the deck
  Input::FingerDown(1, at);
  Frames(2);
  for (int i = 1; i <= 90; ++i) {
    // The offset reaches its 240 pixel limit at i = 80, so the finger is held still for the last
    // 10 frames.
    Input::FingerMove(1, at + Vec2{std::min(3.0f * i, 240.0f), 0});
    Frames(1);
  }
  EXPECT_GT(boat->transform().position().x, boatX + 2);
  EXPECT_GT(CamX(), camX + 0.5f) << "the camera follows what is carried";
  Keep(Frame(), "savana_boat_dragged");
  Input::FingerUp(1, at + Vec2{240, 0});
  Frames(60);
}

TEST_F(SavanaWorldTest, AnAnimalDroppedIntoTheSeaSplashes) {
  // Sounds played while the level was loading and settling must not count as the splash.
  engine::Audio::ClearPlayed();
  Vec2 hippo = ScreenOf("Animals/Hippo");
  Glide(1, hippo, {hippo.x - 60, 330}, 20);  // high above the sea, then let go
  auto* water = world().FindObjectOfType<Water>();
  ASSERT_NE(water, nullptr);
  bool splashed = false, waved = false;
  // The sound and the wave may come in different frames, so each flag stays set once seen, and the
  // loop ends early when both are.
  for (int i = 0; i < 180 && !(splashed && waved); ++i) {
    Frames(1);
    for (const auto& p : engine::Audio::played()) splashed = splashed || p.clip.rfind("water/splash", 0) == 0;
    for (float v : water->surface.velocities) waved = waved || std::fabs(v) > 1e-3f;
  }
  EXPECT_TRUE(splashed) << "a splash sound";
  EXPECT_TRUE(waved) << "the surface waves";
  Frames(40);
  Keep(Frame(), "savana_hippo_in_the_sea");
}

TEST_F(SavanaWorldTest, TheLandscapeRepeatsWithoutGapsFarToBothSides) {
  auto groundUnder = [&](float x) {
    for (const char* name : {"GameScene", "JointScene"}) {
      engine::Object* block = world().Find(name);
      // A block's position is its middle: one at x = 10 with width 20 covers 0 to 20, both ends
      // included.
      const float bx = block->transform().position().x, half = block->GetComponent<SceneBlockManager>()->width / 2;
      if (x >= bx - half && x <= bx + half) return true;
    }
    return false;
  };
  auto* camera = cam->GetComponent<engine::Camera>();
  const float halfView = camera->orthographicSize * camera->aspect();
  for (float dir : {1.0f, -1.0f}) {
    for (int step = 0; step < 120; ++step) {
      Vec3 p = cam->transform().position();
      cam->transform().SetPosition({p.x + dir * 2.5f, p.y, p.z});
      Frames(2);
      // Read again after the frames, because the level may have moved the camera itself since it
      // was placed.
      const float x = CamX();
      for (float edge : {x - halfView, x, x + halfView}) ASSERT_TRUE(groundUnder(edge)) << "no ground at " << edge;
    }
    Keep(Frame(), dir > 0 ? "savana_far_right" : "savana_far_left");
  }
}

TEST_F(SavanaWorldTest, TheWeatherButtonCyclesFiveWeathersWithTheirSounds) {
  auto* commands = world().FindObjectOfType<CommandsManagerScript>();
  ASSERT_NE(commands, nullptr);
  const char* names[] = {"rain", "storm", "snow", "hail", "clouds"};
  // Read with the same index as names. The weathers are checked in order, so one lost tap would
  // fail the later rounds too.
  const WeatherStatus expect[] = {WeatherStatus::Rain, WeatherStatus::Lightning, WeatherStatus::Snow,
                                  WeatherStatus::Hail, WeatherStatus::Cloud};
  Frames(130);  // the first button shown at the start is locked for its first 2 s too
  for (int i = 0; i < 5; ++i) {
    Vec2 at = world().Find("Game Main Canvas/WeatherButtons")->GetComponent<engine::RectTransform>()->ScreenPosition();
    Tap(at + Vec2{-12, -12});
    Frames(130);  // the button stays locked for 2 s
    EXPECT_EQ(commands->GetCurrentWeather(), expect[i]) << names[i];
    Keep(Frame(), std::string("savana_weather_") + names[i]);
  }
}

}  // namespace

namespace {

TEST_F(SavanaWorldTest, AnAnimalInTheSeaGoesUnderAndComesBackUp) {
  engine::Object* hippo = world().Find("Animals/Hippo");
  auto* state = hippo->GetComponent<AnimalState>();
  auto* skeleton = hippo->GetComponent<engine::SkeletonAnimation>();
  // The drag is announced by messages instead of a finger, so the drop point is a world position
  // that depends on neither the camera nor the screen size.
  hippo->SendMessage("OnStartDrag");
  hippo->transform().SetPosition({-4.3f, 6, 0});  // high over open water between two waiting animals
  Frames(2);
  hippo->SendMessage("OnStopDrag");
  bool under = false, upAgain = false, underwaterAnimation = false;
  // Waits at most 480 frames. Coming up counts only after a dive has been seen, otherwise the fall
  // through the air would already pass for it.
  for (int i = 0; i < 60 * 8 && !upAgain; ++i) {
    Frames(1);
    if (state->isUnderwater) {
      under = true;
      underwaterAnimation = underwaterAnimation || skeleton->CurrentAnimation(0).rfind("underwater", 0) == 0;
      if (i % 20 == 0) Keep(Frame(), "savana_hippo_under_water");
    } else if (under) {
      upAgain = true;
    }
  }
  EXPECT_TRUE(under) << "its eyes went below the sea line";
  EXPECT_TRUE(underwaterAnimation);
  EXPECT_TRUE(upAgain) << "and it came back up";
  // The loop stops in the first frame out of the water, so this is the height at that moment, not
  // after a long float.
  EXPECT_GT(hippo->transform().position().y, -4.0f) << "floating, not sunk";
}

}  // namespace
