// A crate dropped into the sea beside the boat, played as a scenario and photographed: it splashes
// (the surface waves, a sound is heard), dives and comes back up; the boat keeps floating.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/registry.h"
#include "engine/frontend/scenario.h"
#include "engine/image/codecs.h"
#include "engine/physics/rigidbody2d.h"
#include "game/world/water.h"
#include "game/world/water_director.h"
#include "support/render_fixture.h"

using namespace engine;

namespace {

// Plays a scripted scenario on a fixture scene and checks the crate, the boat, the sound and the
// picture. The test steps the player itself, since the lowest point of the dive and the strongest
// wave can only be caught between frames. What is left at the end is then judged: resting heights,
// saved screenshots and the colour of two pixels.
class SeaScenarioTest : public testing_support::RenderTest {
 protected:
  SeaScenarioTest() : RenderTest(testing_support::FixtureAssets(), 960, 540) {}
};

TEST_F(SeaScenarioTest, ACrateDroppedIntoTheSeaSplashesAndFloats) {
  ASSERT_TRUE(world().LoadSceneNow("Sea"));
  auto out = std::filesystem::temp_directory_path() / ("zoravel-sea-" + std::to_string(::getpid()));
  if (const char* keep = std::getenv("ZORAVEL_TEST_PNG_DIR")) out = keep;
  std::filesystem::create_directories(out);
  std::string err;
  auto s = Scenario::Load(ZORAVEL_TEST_FIXTURES "/../scenarios/sea_splash.json", err);
  ASSERT_TRUE(s) << err;
  ScenarioPlayer player(std::move(*s), out);
  // Both pointers are used until the end of the test, so the scenario must not reload the scene.
  Object* crate = world().Find("Crate");
  Object* boat = world().Find("Boat");
  ASSERT_NE(crate, nullptr);
  ASSERT_NE(boat, nullptr);
  float lowest = 1e9f, surfaceMotion = 0;
  while (!player.done()) {
    player.BeforeFrame();
    Frames(1);
    player.AfterFrame();
    lowest = std::min(lowest, crate->transform().position().y);
    // Looked up in each frame, and skipped while there is no director or it has no water yet.
    if (auto* d = world().FindObjectOfType<zoravel::WaterDirector>(); d && d->water())
      for (float v : d->water()->surface.velocities) surfaceMotion = std::max(surfaceMotion, std::fabs(v));
  }
  EXPECT_EQ(player.errors(), 0);
  EXPECT_GT(surfaceMotion, 0.01f) << "the surface waved";
  bool splash = false;
  for (auto& p : Audio::played()) splash |= p.clip == "tone_a.wav" || p.clip == "tone_b.wav";
  EXPECT_TRUE(splash);
  // Comes to -3, so the crate must have dipped below -3.2 and must end between -3.2 and -2.8.
  const float crateFloat = -3 - 0.4f + 0.4f;
  EXPECT_LT(lowest, crateFloat - 0.2f) << "the crate dived";
  EXPECT_NEAR(crate->transform().position().y, crateFloat, 0.2f) << "and came back up";
  EXPECT_NEAR(boat->transform().position().y, -2.45f, 0.15f);
  EXPECT_LT(std::fabs(boat->GetComponent<Rigidbody2D>()->rotation()), 10.0f);

  for (const char* shot : {"sea_splash", "sea_floating"}) {
    auto bytes = std::filesystem::path(out) / (std::string(shot) + ".png");
    ASSERT_TRUE(std::filesystem::exists(bytes)) << bytes;
  }
  // Below the surface the picture is sea blue; above it, sky.
  Bitmap img = Frame();
  // Both points share x = 6 and must lie inside the camera's view, as their screen positions are
  // used as pixel indices.
  Vec3 deep = Camera::main()->WorldToScreenPoint({6, -4.5f, 0});
  Vec3 sky = Camera::main()->WorldToScreenPoint({6, 1, 0});
  testing_support::Rgba sea = PixelAt(img, static_cast<int>(deep.x), static_cast<int>(deep.y));
  testing_support::Rgba air = PixelAt(img, static_cast<int>(sky.x), static_cast<int>(sky.y));
  EXPECT_GT(sea.b, sea.r + 60);
  EXPECT_LT(sea.g, 200);
  EXPECT_GT(air.r, 150);
  // Only the folder named after this process is deleted; one given through the variable keeps its
  // pictures.
  if (!std::getenv("ZORAVEL_TEST_PNG_DIR")) std::filesystem::remove_all(out);
}

}  // namespace
