// The finale on the real Savana level, started by the all-stacked message: its timeline, and what
// its picture shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

#include "engine/audio/audio_bank.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/finale/grand_finale.h"
#include "game/pictures/picture_maker_manager.h"
#include "game/pictures/picture_registry.h"
#include "game/pictures/screenshot_picture_manager.h"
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
  const auto* sky = finale->GetComponent<SkyFinalAnimation>();
  const engine::Color from = sky->initialColor, to = sky->finalColor;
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

// Hue in degrees, saturation and value of a colour, from 0 to 1 each.
struct Hsv {
  float h, s, v;
};
Hsv ToHsv(float r, float g, float b) {
  const float hi = std::max({r, g, b}), lo = std::min({r, g, b}), d = hi - lo;
  float h = 0;
  if (d > 0) {
    if (hi == r) h = 60 * std::fmod((g - b) / d + 6, 6.0f);
    else if (hi == g) h = 60 * ((b - r) / d + 2);
    else h = 60 * ((r - g) / d + 4);
  }
  return {h, hi > 0 ? d / hi : 0, hi};
}
// A sunset's colour: red to orange, or a rosy pink, clearly saturated, red well above blue.
bool Sunset(float r, float g, float b) {
  const Hsv c = ToHsv(r, g, b);
  return (c.h <= 45 || c.h >= 320) && c.s >= 0.6f && c.v >= 0.75f && r - b >= 0.5f;
}

// The finale's picture on screens of a phone's and a wide phone's shape (1280x720 and 2400x1080,
// drawn smaller), as the finale takes it 5 s in: however far the sky, the sun and the confetti
// have come by then, the picture is a celebration.
struct ScreenShape {
  int width, height;
};
void PrintTo(const ScreenShape& s, std::ostream* os) { *os << s.width << "x" << s.height; }
class FinalePictureTest : public testing_support::RenderTest, public testing::WithParamInterface<ScreenShape> {
 protected:
  FinalePictureTest() : RenderTest(testing_support::GameAssets(), GetParam().width, GetParam().height) {}
};

TEST_P(FinalePictureTest, ShowsASunsetSkyTheRisenSunAndBrightConfetti) {
  ASSERT_TRUE(world().LoadSceneNow("Savana"));
  Frames(10);
  engine::Object* finale = world().Find("Finale");
  ASSERT_NE(finale, nullptr);
  auto* cam = world().Find("Main Camera")->GetComponent<engine::Camera>();
  auto* pictures = world().FindObjectOfType<ScreenshotPictureManager>();
  ASSERT_NE(pictures, nullptr);
  finale->SendMessage("OnAllAnimalsStacked", finale);
  int frames = 0;
  while (!pictures->currentPicture && frames < 60 * 6) Frames(1), ++frames;
  ASSERT_TRUE(pictures->currentPicture) << "the finale picture is taken";
  EXPECT_NEAR(frames, 60 * 5, 3) << "5 s in";
  // The world stands as it was drawn into the picture.
  const engine::Bitmap& picture = pictures->currentPicture->image();
  const int w = picture.width, h = picture.height;
  ASSERT_EQ(w, GetParam().width);
  Keep(picture, "finale_picture_" + std::to_string(w) + "x" + std::to_string(h));

  // The sky: the camera's colour, and what the upper part of the picture shows (a median, so the
  // confetti and the sun in front of it do not count).
  const engine::Color bg = cam->backgroundColor;
  EXPECT_TRUE(Sunset(bg.r, bg.g, bg.b)) << "sky colour " << bg.r * 255 << ", " << bg.g * 255 << ", " << bg.b * 255;
  std::vector<int> reds, greens, blues;
  for (int y = h * 3 / 4; y < h; y += 3)
    for (int x = 0; x < w; x += 3) {
      const auto p = PixelAt(picture, x, y);
      reds.push_back(p.r), greens.push_back(p.g), blues.push_back(p.b);
    }
  auto median = [](std::vector<int>& v) {
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2] / 255.0f;
  };
  const float r = median(reds), g = median(greens), b = median(blues);
  EXPECT_TRUE(Sunset(r, g, b)) << "the picture's sky " << r * 255 << ", " << g * 255 << ", " << b * 255;

  // The sun: wholly inside the picture, and its face seen, not hidden behind the hills.
  engine::Object* sunObject = world().Find("SunElement");
  auto* sun = sunObject->GetComponent<engine::SpriteRenderer>();
  const engine::Bounds box = sun->bounds();
  const engine::Vec3 lo = cam->WorldToScreenPoint(box.min()), hi = cam->WorldToScreenPoint(box.max());
  EXPECT_GE(lo.x, 0);
  EXPECT_GE(lo.y, 0);
  EXPECT_LE(hi.x, w);
  EXPECT_LE(hi.y, h);
  // Its face is a yellow disc 52/160 of the sun picture's width in radius; in its inner 80 % only
  // the eyes, cheeks and mouth are of other colours, and whatever confetti flies in front.
  const engine::Vec3 centre = cam->WorldToScreenPoint(sunObject->transform().position());
  const float faceRadius = (hi.x - lo.x) * 52 / 160 * 0.8f;
  int inFace = 0, yellow = 0;
  for (int y = static_cast<int>(centre.y - faceRadius); y <= static_cast<int>(centre.y + faceRadius); ++y)
    for (int x = static_cast<int>(centre.x - faceRadius); x <= static_cast<int>(centre.x + faceRadius); ++x) {
      if ((x - centre.x) * (x - centre.x) + (y - centre.y) * (y - centre.y) > faceRadius * faceRadius) continue;
      ++inFace;
      if (x < 0 || y < 0 || x >= w || y >= h) continue;
      const auto p = PixelAt(picture, x, y);
      yellow += p.r >= 230 && p.g >= 180 && p.b <= 180;
    }
  ASSERT_GT(inFace, 0);
  EXPECT_GE(yellow * 10, inFace * 4) << "the sun's face is seen: " << yellow << " of " << inFace << " pixels";

  // The confetti: plenty of pieces in view, nearly all of them in bright, saturated colours.
  int inView = 0, bright = 0;
  for (auto* ps : world().FindObjectsOfType<engine::ParticleSystem>())
    for (const engine::Particle& p : ps->particles()) {
      const engine::Vec3 v = cam->WorldToViewportPoint(p.position);
      if (v.x < 0 || v.x > 1 || v.y < 0 || v.y > 1) continue;
      ++inView;
      const float alpha = p.color.a * (ps->fadeOut ? p.remainingLifetime / p.startLifetime : 1);
      const Hsv c = ToHsv(p.color.r, p.color.g, p.color.b);
      bright += c.s >= 0.7f && c.v >= 0.85f && alpha >= 0.9f;
    }
  EXPECT_GE(inView, 250) << "confetti pieces in the picture";
  EXPECT_GE(bright, inView * 9 / 10) << bright << " of " << inView << " pieces are bright";
}

INSTANTIATE_TEST_SUITE_P(Screens, FinalePictureTest, testing::Values(ScreenShape{640, 360}, ScreenShape{1200, 540}),
                         [](const testing::TestParamInfo<ScreenShape>& i) {
                           return std::to_string(i.param.width) + "x" + std::to_string(i.param.height);
                         });

}  // namespace
