// The interface: layout, drawing, the hit test and buttons pressed by scripted touches.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "support/render_fixture.h"

using namespace engine;
using testing_support::RenderTest;
using testing_support::Rgba;

namespace {

class ClickRecorder : public Component {
 public:
  static std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
  }
  void OnClicked() { Log().push_back("clicked"); }
  void OnClickedBy(Object* o) { Log().push_back(std::string("by ") + (o ? o->name : "none")); }
  void Open(std::string scene) { Log().push_back("open " + scene); }
};

}  // namespace

ZV_COMPONENT(ClickRecorder) {
  t.method("OnClicked", &ClickRecorder::OnClicked);
  t.method("OnClickedBy", &ClickRecorder::OnClickedBy);
  t.method("Open", &ClickRecorder::Open);
}

namespace {

bool IsRed(Rgba p) { return p.r > 200 && p.g < 60 && p.b < 60; }
bool IsGreen(Rgba p) { return p.g > 200 && p.r < 60 && p.b < 60; }
bool IsBlue(Rgba p) { return p.b > 200 && p.r < 60 && p.g < 60; }

class Ui : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    ClickRecorder::Log().clear();
  }
  static void Tap(Vec2 at) {
    Input::FingerDown(3, at);
    Frames(1);
    Input::FingerUp(3, at);
    Frames(1);
  }
};

TEST_F(Ui, ButtonPressedByATouchShowsItsPressedPictureAndCallsItsBindings) {
  ASSERT_TRUE(world().LoadSceneNow("UiButtons"));
  Frames(1);
  // The canvas is laid out for 160 x 90, the screen is 160 x 90: Play's centre is at (30, 45).
  Button* play = world().Find("Canvas/Play")->GetComponent<Button>();
  Rect r = play->GetComponent<RectTransform>()->ScreenRect();
  EXPECT_NEAR(r.x, 10, 0.01);
  EXPECT_NEAR(r.width, 40, 0.01);
  EXPECT_TRUE(IsRed(PixelAt(Frame(), 15, 40)));
  Input::FingerDown(3, {30, 45});
  Frames(1);
  EXPECT_TRUE(play->isPressed());
  auto pressed = Frame();
  Keep(pressed, "ui_pressed_button");
  EXPECT_TRUE(IsGreen(PixelAt(pressed, 15, 40)));
  EXPECT_TRUE(ClickRecorder::Log().empty());  // nothing until the finger comes up
  Input::FingerUp(3, {30, 45});
  Frames(1);
  EXPECT_EQ(ClickRecorder::Log(), (std::vector<std::string>{"clicked", "by Play", "open Savana"}));
  EXPECT_TRUE(play->isSelected());
  EXPECT_TRUE(IsRed(PixelAt(Frame(), 15, 40)));
}

// A picture chosen for the button by someone else (a localised one) is its normal picture from
// then on: kept frame after frame, left for the pressed one and come back to.
TEST_F(Ui, AButtonsPictureSetFromOutsideBecomesItsNormalPicture) {
  ASSERT_TRUE(world().LoadSceneNow("UiButtons"));
  Frames(1);
  Button* play = world().Find("Canvas/Play")->GetComponent<Button>();
  Image* img = play->GetComponent<Image>();
  img->SetSprite("art/blue.svg");
  Frames(2);
  EXPECT_EQ(img->sprite, "art/blue.svg");
  EXPECT_TRUE(IsBlue(PixelAt(Frame(), 15, 40)));
  Input::FingerDown(3, {30, 45});
  Frames(1);
  EXPECT_EQ(img->sprite, "art/green.svg");
  Input::FingerUp(3, {30, 45});
  Frames(2);
  EXPECT_EQ(img->sprite, "art/blue.svg");
  play->interactable = false;
  Frames(1);
  EXPECT_EQ(img->sprite, "art/blue.svg");  // the disabled picture is blue as well
  play->interactable = true;
  img->SetSprite("art/red.svg");
  Frames(1);
  EXPECT_EQ(img->sprite, "art/red.svg");
  EXPECT_TRUE(IsRed(PixelAt(Frame(), 15, 40)));
}

// A button showing its pressed or disabled picture goes back to its own when that picture is
// taken from it (even with nothing else about it changed), and not before.
TEST_F(Ui, AButtonGoesBackToItsOwnPictureWhenTheOneItShowsIsTakenAway) {
  ASSERT_TRUE(world().LoadSceneNow("UiButtons"));
  Frames(1);
  Button* play = world().Find("Canvas/Play")->GetComponent<Button>();
  Image* img = play->GetComponent<Image>();
  const std::string own = img->sprite;
  Input::FingerDown(3, {30, 45});
  Frames(2);
  EXPECT_EQ(img->sprite, play->pressedSprite);
  play->pressedSprite.clear();
  Frames(1);
  EXPECT_EQ(img->sprite, own);
  Input::FingerUp(3, {30, 45});
  Frames(1);
  play->disabledSprite = "art/blue.svg";
  play->interactable = false;
  Frames(2);
  EXPECT_EQ(img->sprite, "art/blue.svg");
  play->disabledSprite.clear();
  Frames(1);
  EXPECT_EQ(img->sprite, own);
  EXPECT_TRUE(IsRed(PixelAt(Frame(), 15, 40)));
}

TEST_F(Ui, DisabledOrGroupLockedButtonsDoNothing) {
  ASSERT_TRUE(world().LoadSceneNow("UiButtons"));
  Frames(1);
  EXPECT_TRUE(IsBlue(PixelAt(Frame(), 75, 40)));  // the disabled picture
  Tap({80, 45});  // Locked
  Tap({130, 45});  // Grouped, under a group that is not interactable
  EXPECT_TRUE(ClickRecorder::Log().empty());
  Button* locked = world().Find("Canvas/Locked")->GetComponent<Button>();
  locked->Click();  // from code as well
  EXPECT_TRUE(ClickRecorder::Log().empty());
  // Made interactable, it answers.
  locked->interactable = true;
  Tap({80, 45});
  EXPECT_EQ(ClickRecorder::Log(), std::vector<std::string>{"clicked"});
  Frames(1);
  EXPECT_TRUE(IsRed(PixelAt(Frame(), 75, 40)));
}

TEST_F(Ui, AClickNeedsTheFingerToComeUpOnTheSameButton) {
  ASSERT_TRUE(world().LoadSceneNow("UiButtons"));
  Frames(1);
  Input::FingerDown(3, {30, 45});
  Frames(1);
  Input::FingerMove(3, {30, 85});  // slid off
  Frames(1);
  EXPECT_FALSE(world().Find("Canvas/Play")->GetComponent<Button>()->isPressed());
  Input::FingerUp(3, {30, 85});
  Frames(1);
  // A touch that began off the button and ends on it does not click either.
  Input::FingerDown(4, {30, 85});
  Frames(1);
  Input::FingerUp(4, {30, 45});
  Frames(1);
  EXPECT_TRUE(ClickRecorder::Log().empty());
  // Cancelled: no click.
  Input::FingerDown(5, {30, 45});
  Frames(1);
  Input::FingerCancel(5);
  Frames(1);
  EXPECT_TRUE(ClickRecorder::Log().empty());
}

TEST_F(Ui, HitTestFollowsGroupsAndCanvasState) {
  ASSERT_TRUE(world().LoadSceneNow("UiButtons"));
  Frames(1);
  EXPECT_TRUE(EventSystem::IsPointerOverUI(Vec2{30, 45}));
  EXPECT_FALSE(EventSystem::IsPointerOverUI(Vec2{30, 85}));
  EXPECT_TRUE(EventSystem::IsPointerOverUI(Vec2{130, 45}));
  world().Find("Canvas/Group")->GetComponent<CanvasGroup>()->blocksRaycasts = false;
  EXPECT_FALSE(EventSystem::IsPointerOverUI(Vec2{130, 45}));
  // A finger that began over the interface is remembered as such.
  Input::FingerDown(2, {30, 45});
  Input::FingerDown(6, {30, 85});
  Frames(1);
  EXPECT_TRUE(EventSystem::IsPointerOverUI(2));
  EXPECT_FALSE(EventSystem::IsPointerOverUI(6));
  Input::FingerUp(2, {30, 45});
  Input::FingerUp(6, {30, 85});
  Frames(1);
  // A disabled canvas is neither drawn nor touched.
  world().Find("Canvas")->GetComponent<Canvas>()->SetEnabled(false);
  Frames(1);
  EXPECT_FALSE(EventSystem::IsPointerOverUI(Vec2{30, 45}));
  Rgba p = PixelAt(Frame(), 15, 40);
  EXPECT_EQ(p.r + p.g + p.b, 0);
  Tap({30, 45});
  EXPECT_EQ(ClickRecorder::Log().size(), 3u);  // only the press of finger 2 above (three bindings)
}

// What cannot be seen cannot be pressed: a button under a fully transparent group lets the touch
// through (to the world below), however the transparency comes about.
TEST_F(Ui, ButtonsUnderAFullyTransparentGroupTakeNoTouches) {
  struct Case {
    std::string groupOn;  // where a canvas group is added
    float alpha;
    bool taken;
  };
  const Case cases[] = {
      {"Canvas", 0, false},       // the whole canvas faded out
      {"Canvas/Play", 0, false},  // the button's own group
      {"Canvas", 0.02f, true},    // faint, but still there to see
      {"Canvas/Play", 1, true},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(world().LoadSceneNow("UiButtons"));
    ClickRecorder::Log().clear();
    world().Find(c.groupOn)->AddComponent<CanvasGroup>()->alpha = c.alpha;
    Frames(1);
    EXPECT_EQ(EventSystem::IsPointerOverUI(Vec2{30, 45}), c.taken) << c.groupOn << " at alpha " << c.alpha;
    Tap({30, 45});
    EXPECT_EQ(!ClickRecorder::Log().empty(), c.taken) << c.groupOn << " at alpha " << c.alpha;
  }

  // Pressed while shown, faded out before the finger comes up: no click either.
  ASSERT_TRUE(world().LoadSceneNow("UiButtons"));
  ClickRecorder::Log().clear();
  Frames(1);
  Input::FingerDown(3, {30, 45});
  Frames(1);
  EXPECT_TRUE(world().Find("Canvas/Play")->GetComponent<Button>()->isPressed());
  world().Find("Canvas")->AddComponent<CanvasGroup>()->alpha = 0;
  Input::FingerUp(3, {30, 45});
  Frames(1);
  EXPECT_TRUE(ClickRecorder::Log().empty());
}

TEST_F(Ui, CanvasGroupAlphaFadesItsChildren) {
  ASSERT_TRUE(world().LoadSceneNow("UiButtons"));
  world().Find("Canvas/Group")->GetComponent<CanvasGroup>()->alpha = 0.5f;
  Frames(1);
  Rgba p = PixelAt(Frame(), 125, 40);
  EXPECT_NEAR(p.r, 128, 8);
}

TEST_F(Ui, ScalerAnchorsAndScreenPositions) {
  Object* c = world().CreateObject("Canvas");
  c->AddComponent<Canvas>();
  auto* scaler = c->AddComponent<CanvasScaler>();
  scaler->referenceResolution = {320, 180};  // the 160 x 90 screen is half of it
  EXPECT_FLOAT_EQ(scaler->ScaleFor(160, 90), 0.5f);
  EXPECT_FLOAT_EQ(scaler->ScaleFor(0, 0), 1.0f);
  Object* e = world().CreateObject("Corner", &c->transform());
  auto* rt = e->AddComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = {1, 1};  // top-right corner
  rt->pivot = {1, 1};
  rt->sizeDelta = {40, 20};
  rt->anchoredPosition = {-10, -10};
  Rect r = rt->ScreenRect();
  EXPECT_NEAR(r.x, 160 - 5 - 20, 1e-3);
  EXPECT_NEAR(r.y, 90 - 5 - 10, 1e-3);
  EXPECT_NEAR(r.width, 20, 1e-3);
  rt->SetScreenPosition({100, 50});
  EXPECT_NEAR(rt->ScreenPosition().x, 100, 1e-3);
  EXPECT_NEAR(rt->ScreenPosition().y, 50, 1e-3);
  // Stretching anchors follow the parent.
  Object* fill = world().CreateObject("Fill", &c->transform());
  auto* frt = fill->AddComponent<RectTransform>();
  frt->anchorMin = {0, 0};
  frt->anchorMax = {1, 1};
  frt->sizeDelta = {0, 0};
  EXPECT_NEAR(frt->ScreenRect().width, 160, 1e-3);
  EXPECT_NEAR(frt->ScreenRect().height, 90, 1e-3);
  // Scale on the transform scales the element about its pivot.
  fill->transform().SetLocalScale({0.5f, 0.5f, 1});
  EXPECT_NEAR(frt->ScreenRect().width, 80, 1e-3);
  EXPECT_NEAR(frt->ScreenRect().x, 40, 1e-3);
}

TEST_F(Ui, SliderFollowsAFingerAndMovesItsFill) {
  Object* c = world().CreateObject("Canvas");
  c->AddComponent<Canvas>();
  Object* s = world().CreateObject("Slider", &c->transform());
  auto* srt = s->AddComponent<RectTransform>();
  srt->sizeDelta = {100, 20};  // from x 30 to 130
  s->AddComponent<Image>()->color = {0.2f, 0.2f, 0.2f, 1};
  auto* slider = s->AddComponent<Slider>();
  Object* fill = world().CreateObject("Fill", &s->transform());
  auto* frt = fill->AddComponent<RectTransform>();
  frt->anchorMin = {0, 0};
  frt->anchorMax = {0, 1};
  frt->sizeDelta = {0, 0};
  fill->AddComponent<Image>()->color = {0, 1, 0, 1};
  slider->fillRect = frt;
  float heard = -1;
  slider->AddValueListener([&heard](float v) { heard = v; });
  Input::FingerDown(1, {55, 45});
  Frames(1);
  EXPECT_NEAR(slider->value(), 0.25f, 1e-3);
  Input::FingerMove(1, {105, 45});
  Frames(1);
  EXPECT_NEAR(slider->value(), 0.75f, 1e-3);
  EXPECT_NEAR(heard, 0.75f, 1e-3);
  EXPECT_NEAR(frt->ScreenRect().width, 75, 1e-3);
  Input::FingerUp(1, {105, 45});
  Frames(1);
  EXPECT_TRUE(IsGreen(PixelAt(Frame(), 90, 45)));
  slider->SetValue(std::nanf(""));
  EXPECT_NEAR(slider->value(), 0.75f, 1e-3);
  slider->SetValue(7);
  EXPECT_FLOAT_EQ(slider->value(), 1);
}

TEST_F(Ui, BindingToAMissingObjectIsRejectedWhenTheSceneLoads) {
  LogCapture log;
  Object* c = world().CreateObject("Canvas");
  c->AddComponent<Canvas>();
  Object* b = world().CreateObject("B", &c->transform());
  b->AddComponent<RectTransform>();
  b->AddComponent<Image>();
  auto* button = b->AddComponent<Button>();
  Object* target = world().CreateObject("Gone");
  ButtonBinding binding;
  binding.target = target;
  binding.targetPath = "Gone";
  binding.method = "OnClicked";
  button->onClick.push_back(binding);
  world().DestroyImmediate(target);
  int listened = 0;
  button->AddListener([&listened] { ++listened; });
  button->Click();
  EXPECT_EQ(listened, 1);
  EXPECT_TRUE(log.Contains("\"Gone\""));
}

TEST_F(Ui, WorldSpaceCanvasIsDrawnByTheCameraAndHitThroughIt) {
  MakeCamera();
  // A 4 x 2 unit canvas at (2, 1) in the world: 9 px per unit on this screen.
  Object* c = world().CreateObject("Sign");
  c->transform().SetPosition({2, 1, 0});
  auto* canvas = c->AddComponent<Canvas>();
  canvas->renderMode = RenderMode::WorldSpace;
  c->AddComponent<RectTransform>()->sizeDelta = {4, 2};
  Object* board = world().CreateObject("Board", &c->transform());
  auto* rt = board->AddComponent<RectTransform>();
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 1};
  rt->sizeDelta = {0, 0};
  board->AddComponent<Image>()->color = {0, 1, 0, 1};
  auto* button = board->AddComponent<Button>();
  Frames(1);
  auto img = Frame();
  EXPECT_TRUE(IsGreen(PixelAt(img, 80 + 18, 45 + 9)));
  EXPECT_FALSE(IsGreen(PixelAt(img, 80 - 18, 45 + 9)));
  Rect r = rt->ScreenRect();
  EXPECT_NEAR(r.x, 80, 1e-3);  // centre at 98, 18 px either side
  EXPECT_NEAR(r.width, 36, 1e-3);
  EXPECT_TRUE(EventSystem::IsPointerOverUI(Vec2{98, 54}));
  Tap({98, 54});
  EXPECT_EQ(button->clickCount(), 1);
}

}  // namespace
