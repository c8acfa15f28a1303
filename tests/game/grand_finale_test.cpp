// The finale's timeline on the real Savana level, started by the all-stacked message.
#include <gtest/gtest.h>

#include "engine/audio/audio_bank.h"
#include "engine/render/camera.h"
#include "game/finale/grand_finale.h"
#include "support/render_fixture.h"

using namespace zoravel;

namespace {

class GrandFinaleTest : public testing_support::RenderTest {
 protected:
  GrandFinaleTest() : RenderTest(testing_support::GameAssets(), 320, 180) {}
  engine::Object* finale = nullptr;
  engine::Camera* cam = nullptr;
  void SetUp() override {
    RenderTest::SetUp();
    ASSERT_TRUE(world().LoadSceneNow("Savana"));
    Frames(10);
    finale = world().Find("Finale");
    cam = world().Find("Main Camera")->GetComponent<engine::Camera>();
    ASSERT_NE(finale, nullptr);
  }
  static int Fired(const std::string& name) {
    int n = 0;
    for (const auto& f : engine::AudioBank::fired()) n += f == "SfxCustom_" + name;
    return n;
  }
};

TEST_F(GrandFinaleTest, TheTimelineFromStackedToPicture) {
  engine::Object* sun = world().Find("SunElement");
  EXPECT_FLOAT_EQ(sun->transform().position().y, -30) << "the sun waits out of sight";
  engine::AudioBank::ClearFired();
  finale->SendMessage("OnAllAnimalsStacked", finale);
  EXPECT_EQ(Fired("Celebration"), 1);
  Frames(60 * 2 + 5);
  EXPECT_NE(world().Find("Main Camera/Confetti(Clone)"), nullptr) << "confetti in view at 2 s";
  Frames(30);
  EXPECT_GE(Fired("Bang"), 1) << "a bang for new confetti";
  Frames(60 * 3);
  EXPECT_TRUE(world().Find("PictureMakerManager/Picture Canvas")) << "the finale picture is shown at 5 s";
  Frames(60 * 3);
  EXPECT_NEAR(sun->transform().position().y, 3, 0.05f) << "the sun has risen by 7 s";
  // The sky ends 99.6 % of the way from its start to the sunset colour.
  const engine::Color from{0x8f / 255.0f, 0xd3 / 255.0f, 0xf4 / 255.0f, 1}, to{1, 0x7b / 255.0f, 0x03 / 255.0f, 1};
  EXPECT_NEAR(cam->backgroundColor.r, from.r + (to.r - from.r) * 0.996f, 0.002f);
  EXPECT_NEAR(cam->backgroundColor.b, from.b + (to.b - from.b) * 0.996f, 0.002f);
}

}  // namespace
