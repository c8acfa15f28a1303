// Device classification and the components that fit the interface to the screen.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/render/draw.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/app/device.h"
#include "game/app/screen_adaptation.h"
#include "game/app/ui_manager.h"
#include "support/render_fixture.h"

using namespace engine;
using namespace zoravel;
using testing_support::RenderTest;

namespace {

// Checks how screen sizes are classified and how interface components respond to screen, language
// and platform. The first test feeds a table of sizes to the static Device functions; the others
// use a fixture that renders a small world and builds canvases with plain elements on them. They
// share one pattern: set the static state or the component's fields, run frames so that the
// component acts, then read transforms, active flags or pixels. Some components act in their first
// frame and others after a delay, so the frame counts matter.
TEST(Device, ScreenShapes) {
  // The deciding value is width over height: 1366 / 768 is 1.7786 and still counts as a tablet,
  // while 2000 / 1000 is 2 and does not, so the upper limit lies between them.
  struct Case {
    int w, h;
    bool tablet, iphoneX, iphoneRatio;
  } cases[] = {
      {1920, 1080, true, false, true},    // 16:9 counts as a tablet
      {2340, 1080, false, false, false},  // a long phone does not
      {2048, 1536, true, false, false},   // 4:3
      {1280, 800, true, false, false},    // 16:10
      {2436, 1125, false, true, false},   // the one iPhone X size
      {1125, 2436, false, false, false},  // not when turned
      {1280, 720, true, false, true},
      {1366, 768, true, false, false},    // 1.7786: near enough 16:9 for a tablet, not exactly it
      {2000, 1000, false, false, false},
      {0, 0, false, false, false},  // minimised: nothing, and no NaN
      {1280, 0, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_EQ(Device::IsTablet(c.w, c.h), c.tablet);
    EXPECT_EQ(Device::IsIphoneX(c.w, c.h), c.iphoneX);
    EXPECT_EQ(Device::IsIphoneRatio(c.w, c.h), c.iphoneRatio);
  }
}

// The view is 320 by 180 unless a test changes it, and the screen positions and pixels expected
// below are in those units.
class Adaptation : public RenderTest {
 protected:
  Adaptation() : RenderTest(testing_support::GameAssets(), 320, 180) {}
  Object* MakeCanvas() {
    Object* c = world().CreateObject("Canvas");
    c->AddComponent<Canvas>();
    return c;
  }
  // Only the size is set, so anchors and position keep their defaults. The RectTransform has to be
  // there before a test fetches it with GetComponent.
  Object* Element(Object* parent, const std::string& name, Vec2 size) {
    Object* e = world().CreateObject(name, &parent->transform());
    auto* rt = e->AddComponent<RectTransform>();
    rt->sizeDelta = size;
    return e;
  }
};

TEST_F(Adaptation, ReadaptScalesTheWindowToTheScreenHeight) {
  Screen::SetSize(2560, 1280);
  Object* canvas = MakeCanvas();
  Object* window = Element(canvas, "Window", {300, 200});
  Object* host = world().CreateObject("Host");
  auto* r = host->AddComponent<ReadaptForDevice>();
  // originalHeight is left at its default, so the scale of 2 expected at a screen height of 1280
  // holds for that default only.
  r->window = window->GetComponent<RectTransform>();
  Frames(1);
  EXPECT_EQ(window->transform().localScale(), (Vec3{2, 2, 2}));
  // Laid out for no height: reported, nothing changes.
  LogCapture log;
  Object* other = Element(canvas, "Other", {10, 10});
  auto* bad = world().CreateObject("Bad")->AddComponent<ReadaptForDevice>();
  bad->originalHeight = 0;
  bad->window = other->GetComponent<RectTransform>();
  Frames(1);
  EXPECT_EQ(other->transform().localScale(), (Vec3{1, 1, 1}));
  // The capture was opened after the first window had been scaled, so the single warning belongs
  // to the frame in which the component with height 0 ran.
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(Adaptation, CornerElementFollowsTheSafeAreaInTheSameFrame) {
  MakeCamera();
  Object* canvas = MakeCanvas();
  Object* left = Element(canvas, "Home", {20, 20});
  left->AddComponent<Image>()->color = {1, 0, 0, 1};
  left->AddComponent<AdjustInCorner>()->ImAtLeft = true;
  Object* right = Element(canvas, "Camera", {20, 20});
  right->AddComponent<Image>()->color = {0, 0, 1, 1};
  right->AddComponent<AdjustInCorner>();
  Frames(1);  // the first frame always applies
  // The safe area is still the whole width of 320. Elements 20 wide that touch its sides have
  // their centres at 10 and 320 - 10 = 310.
  EXPECT_NEAR(left->GetComponent<RectTransform>()->ScreenPosition().x, 10, 1e-3);
  EXPECT_NEAR(right->GetComponent<RectTransform>()->ScreenPosition().x, 310, 1e-3);
  EXPECT_NEAR(left->GetComponent<RectTransform>()->ScreenPosition().y, 90, 1e-3);  // y stays
  // A notch on the left: the drawn frame already shows the moved elements.
  Screen::safeArea = {40, 0, 260, 180};
  Frames(1);
  auto img = Frame();
  // The safe area now runs from x 40 to 40 + 260 = 300, so the centres move to 40 + 10 = 50 and
  // 300 - 10 = 290.
  EXPECT_NEAR(left->GetComponent<RectTransform>()->ScreenPosition().x, 50, 1e-3);
  EXPECT_NEAR(right->GetComponent<RectTransform>()->ScreenPosition().x, 290, 1e-3);
  EXPECT_GT(PixelAt(img, 50, 90).r, 200);
  // This pixel was inside the left element while it covered x 0 to 20. It must have lost its red,
  // which shows that the picture has moved and not just the transform.
  EXPECT_LT(PixelAt(img, 15, 90).r, 50);
  EXPECT_GT(PixelAt(img, 290, 90).b, 200);
  EXPECT_EQ(left->GetComponent<AdjustInCorner>()->lastSafeArea, (Rect{40, 0, 260, 180}));
}

TEST_F(Adaptation, ImageTakesItsParentsHeight) {
  Object* canvas = MakeCanvas();
  Object* frame = Element(canvas, "Frame", {200, 120});
  Object* photo = Element(frame, "Photo", {50, 30});
  photo->AddComponent<ImageAdaptsToParent>();
  Frames(1);
  Rect r = photo->GetComponent<RectTransform>()->rect();
  // Only the height is taken over: the photo grows from 30 to 120 while its width stays 50, so its
  // proportions change.
  EXPECT_FLOAT_EQ(r.height, 120);
  EXPECT_FLOAT_EQ(r.width, 50);
}

TEST_F(Adaptation, HideIfNeededByLanguage) {
  // The badge stays active when exactly one of two things holds: hideIfJapan is set, or the
  // language is Japanese. With true and "ja" both hold and it is hidden; with false and "en"
  // neither does and it is hidden too. "jp" counts as Japanese just as "ja" does.
  struct Case {
    bool hideIfJapan;
    const char* language;
    bool active;
  } cases[] = {{true, "ja", false}, {true, "en", true}, {false, "ja", true}, {false, "en", false}, {false, "jp", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language) + (c.hideIfJapan ? " hide" : " show"));
    Platform::language = c.language;
    Object* o = world().CreateObject("Badge");
    o->AddComponent<HideIfNeeded>()->hideIfJapan = c.hideIfJapan;
    Frames(1);
    EXPECT_EQ(o->activeSelf(), c.active);
    world().DestroyImmediate(o);
  }
}

TEST_F(Adaptation, PlatformSwitchesActAfterATenthOfASecond) {
  Object* on = world().CreateObject("On");
  on->AddComponent<EnableIfAndroid>();
  Object* off = world().CreateObject("Off");
  off->AddComponent<DisableIfAndroid>();
  Object* text = world().CreateObject("Version");
  auto* t = text->AddComponent<Text>();
  text->AddComponent<VersionText>();
  Frames(1);
  EXPECT_TRUE(off->activeSelf());
  EXPECT_EQ(t->text, "");
  // The version text has to be there after three frames, 0.05 s, well before the platform switches
  // act.
  Frames(2);
  EXPECT_EQ(t->text, std::string("Zoravel: ") + ZORAVEL_VERSION);
  Frames(2);  // 5 frames: 0.083 s
  EXPECT_TRUE(off->activeSelf());
  Frames(2);  // 0.117 s
  EXPECT_FALSE(off->activeSelf());
  // Off being switched off while On stays on is the Android outcome; the test does not choose the
  // platform itself.
  EXPECT_TRUE(on->activeSelf());
}

TEST_F(Adaptation, ScreenFadeControlCoversTheViewAfterTheCamera) {
  Camera* cam = MakeCamera({1, 1, 1, 1});
  auto* fade = cam->object().AddComponent<ScreenFadeControl>();
  Frames(1);
  EXPECT_EQ(PixelAt(Frame(), 160, 90).r, 255);  // no material: nothing drawn
  fade->fadeMaterial.set = true;
  fade->fadeMaterial.color = {0, 0, 0, 0.5f};
  Frames(1);
  // Black at an alpha of 0.5 over white leaves half of 255, about 128; the margin of 6 allows for
  // rounding in the drawing.
  EXPECT_NEAR(PixelAt(Frame(), 160, 90).r, 128, 6);
}

TEST_F(Adaptation, LoadHomeQuietsTheWeatherFirst) {
  std::vector<std::string> calls;
  // Both switches are replaced by recorders that hold a reference to the local list, so they must
  // not be called once this test has ended.
  WeatherSwitches::setLightning = [&](bool on) { calls.push_back(on ? "lightning on" : "lightning off"); };
  WeatherSwitches::setPrecipitationNone = [&] { calls.push_back("no precipitation"); };
  ASSERT_TRUE(world().LoadSceneNow("FakeLevel1"));
  world().CreateObject("Home")->AddComponent<UIManager>()->LoadHome();
  // No frame has run since LoadHome, so both calls must have been made inside it, in this order.
  EXPECT_EQ(calls, (std::vector<std::string>{"lightning off", "no precipitation"})) << "before the scene goes";
  // The menu comes at once, or after the fade when an earlier scene change left one to play.
  for (int i = 0; i < 120 && world().activeSceneName() != "MainMenu"; ++i) Frames(1);
  // The loop above gives up after 120 frames, two seconds, so a menu that never comes fails here
  // instead of hanging the run.
  EXPECT_EQ(world().activeSceneName(), "MainMenu");
}

}  // namespace
