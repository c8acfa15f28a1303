// The shipped sea as it is drawn: its segments meet without a seam wherever the camera stands.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "game/world/water.h"
#include "support/render_fixture.h"

namespace {

class SeaDrawingTest : public testing_support::RenderTest {
 protected:
  SeaDrawingTest() : RenderTest(testing_support::GameAssets(), 640, 360) {}
};

TEST_F(SeaDrawingTest, NoBackgroundShowsBetweenSegmentsAtAnyCameraOffset) {
  engine::Camera* cam = MakeCamera({1, 0, 0, 1});  // red behind the sea: any gap shows
  cam->orthographicSize = 6;
  engine::Object* o = world().Instantiate("WaterManager");
  ASSERT_NE(o, nullptr);
  auto* water = o->GetComponent<zoravel::Water>();
  ASSERT_NE(water, nullptr);
  water->SpawnWater(-14, 28, -3, -20);  // a flat sea, no waves
  // Steps of a fraction of a pixel (30 pixels a unit), as a coasting camera makes them.
  for (int step = 0; step < 24; ++step) {
    cam->transform().SetPosition({step * 0.0137f, 0, -10});
    Frames(1);
    const engine::Bitmap frame = Frame();
    if (step == 0) Keep(frame, "sea_seams");
    for (int y : {10, 45, 80, 88}) {  // below the surface line (y = 90 on screen)
      int red = 0;
      for (int x = 0; x < frame.width; ++x) {
        const auto p = PixelAt(frame, x, y);
        red += p.r > 150 && p.b < 120;
      }
      EXPECT_EQ(red, 0) << "camera step " << step << ", row " << y;
    }
  }
}

}  // namespace
