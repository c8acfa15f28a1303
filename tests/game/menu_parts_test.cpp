// The menu's smaller parts: a menu animal's sway and blink (and its shadow's copy, which blinks
// only with it), the forced language, and the weather-button panel.
#include <gtest/gtest.h>

#include "engine/anim/skeleton_animation.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/grownup/localise_text.h"
#include "game/menu/buttons_manager.h"
#include "game/menu/main_menu_settings.h"
#include "game/menu/menu_animal_animation.h"
#include "game/menu/menu_animal_shadow.h"
#include "support/world_fixture.h"

using namespace engine;

namespace {

class MenuPartsTest : public testing_support::WorldTest {
 protected:
  MenuPartsTest() : WorldTest(testing_support::GameAssets()) {}
  // A lion of the menu on a canvas, with its shadow when asked.
  Object* MakeLion(bool shadow, float delay = 2) {
    Object* canvas = world().CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    Object* o = world().CreateObject("Lion", &canvas->transform());
    o->AddComponent<RectTransform>()->sizeDelta = {2.8f, 2.4f};
    auto* figure = o->AddComponent<SkeletonGraphic>();
    figure->skeletonDataAsset = "skeletons/lion.json";
    o->AddComponent<zoravel::MenuAnimalAnimation>()->animationDelay = delay;
    if (shadow) o->AddComponent<zoravel::MenuAnimalShadow>();
    return o;
  }
  static std::string Playing(Object* o) { return o->GetComponent<SkeletonGraphic>()->CurrentAnimation(0); }
  static std::string Name(zoravel::Animation a) { return zoravel::Animations{}.animationName(a); }
};

TEST_F(MenuPartsTest, AMenuAnimalSwaysAndBlinksOnItsTimer) {
  Object* lion = MakeLion(false);
  Frames(2);
  EXPECT_EQ(Playing(lion), Name(zoravel::Animation::Swing));
  Frames(60);  // 1 s
  EXPECT_EQ(Playing(lion), Name(zoravel::Animation::Swing));
  Frames(62);  // past 2 s: a blink, then the sway again
  EXPECT_EQ(Playing(lion), Name(zoravel::Animation::SwingBlink));
}

TEST_F(MenuPartsTest, AStillAnimalStaysStill) {
  Object* lion = MakeLion(false);
  lion->GetComponent<zoravel::MenuAnimalAnimation>()->animationEnabled = false;
  Frames(200);
  EXPECT_NE(Playing(lion), Name(zoravel::Animation::SwingBlink));
}

// The shadow: the animal turns black and moves aside; its coloured copy stands where it stood and
// blinks only when the animal does, however short its own timer.
TEST_F(MenuPartsTest, TheShadowsCopyBlinksOnlyWithItsAnimal) {
  Object* lion = MakeLion(true, 2);
  Frames(2);
  ASSERT_EQ(lion->transform().childCount(), 1);
  Object* copy = &lion->transform().GetChild(0).object();
  ASSERT_TRUE(copy->GetComponent<zoravel::MenuAnimalShadow>()->ImTheChild);
  EXPECT_EQ(lion->GetComponent<SkeletonGraphic>()->color.r, 0);
  EXPECT_EQ(lion->GetComponent<SkeletonGraphic>()->color.a, 1);
  EXPECT_EQ(copy->GetComponent<SkeletonGraphic>()->color.r, 1);
  const Vec2 moved = lion->GetComponent<RectTransform>()->anchoredPosition;
  EXPECT_NEAR(moved.x, 3, 1e-4f);
  EXPECT_NEAR(moved.y, -3, 1e-4f);
  copy->GetComponent<zoravel::MenuAnimalAnimation>()->animationDelay = 0.5f;
  Frames(90);  // 1.5 s: the copy's own timer ran out three times
  EXPECT_EQ(Playing(copy), Name(zoravel::Animation::Swing));
  Frames(40);  // past 2 s
  EXPECT_EQ(Playing(lion), Name(zoravel::Animation::SwingBlink));
  EXPECT_EQ(Playing(copy), Name(zoravel::Animation::SwingBlink));
}

TEST_F(MenuPartsTest, TheMenuCanForceALanguage) {
  using Code = zoravel::LocaliseText::LanguageCode;
  auto& settings = zoravel::LocaliseText::DeviceLocaleSettings::instance();
  Object* o = world().CreateObject("MainMenuSettings");
  o->AddComponent<zoravel::MainMenuSettings>()->languageCode = Code::de;
  Frames(1);
  EXPECT_EQ(settings.languageCode, Code::de);
  EXPECT_EQ(settings.GetCurrentLanguageCode(), Code::de);
  world().Reset();
  o = world().CreateObject("MainMenuSettings");
  o->AddComponent<zoravel::MainMenuSettings>();  // device: the device decides
  Frames(1);
  EXPECT_EQ(settings.languageCode, Code::device);
}

TEST_F(MenuPartsTest, TheCameraButtonShowsKeepsAndHidesTheWeatherButtons) {
  Object* panel = world().CreateObject("Panel");
  auto* manager = panel->AddComponent<zoravel::ButtonsManager>();
  std::vector<Object*> buttons;
  for (const char* name : {"Rain", "Cloud", "Storm", "Hail", "Snow"})
    buttons.push_back(world().CreateObject(name, &panel->transform()));
  manager->rainButton = buttons[0];
  manager->cloudButton = buttons[1];
  manager->stormButton = buttons[2];
  manager->hailButton = buttons[3];
  manager->snowButton = buttons[4];
  Frames(1);
  struct Step {
    int state;
    bool shown;
  };
  for (Object* b : buttons) EXPECT_FALSE(b->activeSelf()) << "hidden at start";
  for (Step s : {Step{1, true}, Step{2, true}, Step{0, false}, Step{1, true}}) {
    manager->ButtonCameraDidPress();
    EXPECT_EQ(manager->state, s.state);
    for (Object* b : buttons) EXPECT_EQ(b->activeSelf(), s.shown) << b->name << " in state " << s.state;
  }
}

}  // namespace
