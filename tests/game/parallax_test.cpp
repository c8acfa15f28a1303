// Decorative layers repeating under a moving camera, and drifting clouds.
#include <gtest/gtest.h>

#include "engine/input/screen.h"
#include "game/world/parallax.h"
#include "support/world_fixture.h"

using namespace zoravel;

namespace {

// Moves a camera or a cloud, runs a frame and reads where the decorations ended up. The endless
// layer is handed no camera and has to find the one tagged here, while the sky gets it through
// mainCamera. Both tests need the frame between a change and its check, because the components do
// their placing there.
class ParallaxTest : public testing_support::WorldTest {
 protected:
  engine::Camera* cam = nullptr;
  void SetUp() override {
    WorldTest::SetUp();
    engine::Object* c = world().CreateObject("Main Camera");
    c->tag = "MainCamera";
    cam = c->AddComponent<engine::Camera>();
    c->transform().SetPosition({0, 0, -10});
  }
  void CameraX(float x) { cam->transform().SetPosition({x, 0, -10}); }
};

TEST_F(ParallaxTest, ThreeBlocksFollowACameraMovingRight) {
  engine::Object* layer = world().CreateObject("Hills");
  // Starts at y 4 so that the check for 0 proves the layer moves itself.
  layer->transform().SetPosition({0, 4, 0});
  std::vector<engine::Object*> b;
  for (int i = 0; i < 3; ++i) {
    b.push_back(world().CreateObject("block" + std::to_string(i), &layer->transform()));
    b.back()->transform().SetLocalPosition({30.0f * i, 0, 0});
  }
  auto* l = layer->AddComponent<ParallaxEndlessLayer>();
  CameraX(5);  // right of block 0's centre
  Frames(1);
  EXPECT_FLOAT_EQ(layer->transform().position().y, 0) << "the layer sits at y 0";
  EXPECT_EQ(l->currentBlockIndex, 0);
  EXPECT_TRUE(b[1]->activeSelf()) << "the next block is placed and shown at once";
  EXPECT_FLOAT_EQ(b[1]->transform().position().x, 30);
  EXPECT_FALSE(b[2]->activeSelf());

  // Two separate triggers: entering a block makes it current, here at 20, while passing its centre
  // at 30 places the next one.
  CameraX(20);  // inside block 1's cube, left of its centre
  Frames(1);
  EXPECT_EQ(l->currentBlockIndex, 1);
  EXPECT_EQ(l->prevBlock.get(), b[0]);
  CameraX(35);  // past block 1's centre
  Frames(1);
  EXPECT_TRUE(b[2]->activeSelf());
  EXPECT_FLOAT_EQ(b[2]->transform().position().x, 60);
  EXPECT_FALSE(b[0]->activeSelf());

  // And on: block 0 comes round again after block 2.
  CameraX(65);
  // One jump from 35 to 65 both enters block 2 and passes its centre at 60, hence two frames.
  // Block 0 then follows at 60 + 30 = 90.
  Frames(2);
  EXPECT_EQ(l->currentBlockIndex, 2);
  EXPECT_TRUE(b[0]->activeSelf());
  EXPECT_FLOAT_EQ(b[0]->transform().position().x, 90);
}

TEST_F(ParallaxTest, CloudsDriftLeftAndWrapToTheRight) {
  engine::Screen::SetSize(1920, 1080);  // half width 8.888889 at size 5
  engine::Object* sky = world().CreateObject("Sky");
  engine::Object* cloud = world().CreateObject("Cloud", &sky->transform());
  auto* s = sky->AddComponent<FixedBackgroundSkyElements>();
  s->mainCamera = cam;
  s->clouds = {cloud};
  s->velocities = {0.05f};
  Frames(1);
  // Set after the first frame, so that frame's drift does not count.
  cloud->transform().SetLocalPosition({0, 3, 0});
  Frames(60);
  EXPECT_NEAR(cloud->transform().localPosition().x, -3, 1e-3) << "3 units a second at 60 frames a second";
  // The edge is 8.888889 + 5 = 13.888889. One step of 0.05 takes the cloud from -13.88 to -13.93,
  // past it, and it restarts exactly at the right edge without carrying the overshoot over.
  cloud->transform().SetLocalPosition({-13.88f, 3, 0});
  Frames(1);
  EXPECT_NEAR(cloud->transform().localPosition().x, 8.888889f + 5, 1e-4);
  EXPECT_FLOAT_EQ(cloud->transform().localPosition().y, 3);
  CameraX(12);
  Frames(1);
  EXPECT_FLOAT_EQ(sky->transform().position().x, 12) << "the sky follows the camera";
}

}  // namespace
