// The finale's timeline on the real Savana level, started by the all-stacked message.
#include <gtest/gtest.h>

#include "engine/audio/audio_bank.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/finale/grand_finale.h"
#include "game/pictures/picture_maker_manager.h"
#include "game/pictures/picture_registry.h"
#include "game/pictures/storage_keys.h"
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
  // A finger down and up on the middle of the button's rectangle, as a child taps it.
  static void TapOn(const engine::Button& button) {
    engine::Rect r = button.GetComponent<engine::RectTransform>()->ScreenRect();
    engine::Vec2 at{r.x + r.width / 2, r.y + r.height / 2};
    engine::Input::FingerDown(1, at);
    Frames(1);
    engine::Input::FingerUp(1, at);
    Frames(1);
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

// The level's buttons vanish with the finale; a child who taps where one was must not lose the
// finale picture to it (Home would leave the level, the camera button would start a picture of its
// own, the weather button would change the weather).
TEST_F(GrandFinaleTest, TapsWhereTheHiddenButtonsWereLeaveTheFinaleItsPicture) {
  for (const char* path : {"Game Main Canvas/HomeButton", "Game Main Canvas/CameraButton",
                           "Game Main Canvas/WeatherButtons/CloudButton"}) {
    engine::KeyValueStore::Instance().DeleteAll();
    ASSERT_TRUE(world().LoadSceneNow("Savana"));
    Frames(150);  // a new weather button answers once it has been on show for a while
    finale = world().Find("Finale");
    engine::Object* o = world().Find(path);
    ASSERT_NE(o, nullptr) << path;
    engine::Handle<engine::Button> button(o->GetComponent<engine::Button>());
    ASSERT_TRUE(button && button->IsInteractable()) << path;

    finale->SendMessage("OnAllAnimalsStacked", finale);
    Frames(30);
    TapOn(*button);
    EXPECT_TRUE(button && button->clickCount() == 0) << path << " is hidden by the finale";
    Frames(60 * 5);
    engine::Object* makerObject = world().Find("PictureMakerManager");
    auto* maker = makerObject ? makerObject->GetComponent<PictureMakerManager>() : nullptr;
    if (world().activeSceneName() != "Savana" || !maker || !maker->homeButton ||
        !maker->homeButton->object().activeInHierarchy()) {
      ADD_FAILURE() << "no finale picture on show after a tap on " << path;
      continue;
    }
    TapOn(*maker->homeButton);
    Frames(90);
    PictureRegistry::Flush();
    EXPECT_EQ(world().activeSceneName(), "MainMenu") << path;
    EXPECT_FALSE(engine::KeyValueStore::Instance().GetString(StorageKeys::keyForNumber(0)).empty())
        << "the finale picture is in the gallery after a tap on " << path;
    EXPECT_TRUE(engine::KeyValueStore::Instance().GetString(StorageKeys::keyForNumber(1)).empty()) << path;
  }
}

}  // namespace
