// The way through the game's first scenes: boot to menu without a fade, the menu's buttons with
// one, and the developer screen's toggles.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/services/fading_transition.h"
#include "engine/services/links.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/button.h"
#include "game/app/preferences.h"
#include "game/app/scene_loader.h"
#include "game/grownup/parental_gate.h"
#include "support/trailer_away.h"
#include "support/render_fixture.h"

using namespace engine;
using testing_support::RenderTest;

namespace {

class GameScenes : public RenderTest {
 protected:
  GameScenes() : RenderTest(testing_support::GameAssets(), 1280, 720) {}
  void SetUp() override {
    RenderTest::SetUp();
    FadingTransition::Install();
  }
  void TearDown() override {
    SceneTransition::Set(nullptr);
    RenderTest::TearDown();
  }
  static void Tap(Vec2 at) {
    Input::FingerDown(1, at);
    Frames(1);
    Input::FingerUp(1, at);
    Frames(1);
  }
  static Vec2 CentreOf(const std::string& path) {
    Object* o = World::Get().Find(path);
    EXPECT_NE(o, nullptr) << path;
    if (!o) return {};
    Rect r = o->GetComponent<RectTransform>()->ScreenRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
  static bool RunUntilScene(const std::string& name, int maxFrames, bool* faded = nullptr) {
    for (int i = 0; i < maxFrames && World::Get().activeSceneName() != name; ++i) {
      Frames(1);
      if (faded && FadingTransition::Instance().busy()) *faded = true;
    }
    return World::Get().activeSceneName() == name;
  }
};

TEST_F(GameScenes, BootJumpsToTheMenuWithoutAFade) {
  ASSERT_TRUE(world().LoadSceneNow("Boot"));
  bool faded = false;
  ASSERT_TRUE(RunUntilScene("MainMenu", 30, &faded));
  EXPECT_FALSE(faded);
  EXPECT_EQ(FadingTransition::Instance().alpha(), 0);
}

TEST_F(GameScenes, MenuButtonsChangeSceneWithAFadeAndAMissingSceneStays) {
  ASSERT_TRUE(world().LoadSceneNow("MainMenu"));
  Frames(2);
  auto menu = Frame();
  Keep(menu, "main_menu");
  // Friendly and readable: the first page's name drew dark letters on its light ribbon.
  int dark = 0;
  for (int x = 540; x < 740; ++x)
    for (int y = 125; y < 160; ++y)
      if (PixelAt(menu, x, y).b < 140 && PixelAt(menu, x, y).r < 90) ++dark;
  EXPECT_GT(dark, 500);
  Object* version = world().Find("Canvas/Version");
  ASSERT_NE(version, nullptr);

  LogCapture log;
  zoravel::SceneLoader::LoadScene("Jungle");  // no such scene
  Frames(30);
  EXPECT_EQ(world().activeSceneName(), "MainMenu");
  EXPECT_TRUE(log.Contains("\"Jungle\""));
  EXPECT_FALSE(FadingTransition::Instance().busy());

  // The first page is shown: a tap on its picture starts its level.
  Vec2 pole = CentreOf("Canvas/Carousel/Pole");
  Input::FingerDown(1, pole);
  Frames(1);
  Keep(Frame(), "main_menu_pressed");
  Input::FingerUp(1, pole);
  Frames(2);
  EXPECT_TRUE(FadingTransition::Instance().busy());
  bool faded = false;
  ASSERT_TRUE(RunUntilScene("Pole", 60, &faded));
  EXPECT_TRUE(faded);
}

// Every button of the menu leads somewhere a child can play and come back from, or out of the game
// behind the gate: none opens a test scene (developers open those with --scene). A page's button
// shows its page first and starts its level when pressed again; a grown-up's button opens the gate,
// answered right here.
TEST_F(GameScenes, NoMenuButtonLeadsToATestScene) {
  zoravel::Preferences::SetBool("Gallery", true);  // every button on show
  ASSERT_TRUE(world().LoadSceneNow("MainMenu"));
  std::vector<std::string> buttons;
  // (The trailer pop-up's buttons lie hidden until it is due; its own tests press them.)
  for (Button* b : world().FindObjectsOfType<Button>())
    if (b->object().Path().rfind("TrailerPopup/", 0) != 0) buttons.push_back(b->object().Path());
  EXPECT_GE(buttons.size(), 7u);  // four pages, Play, gallery, parents, more apps
  for (const std::string& path : buttons) {
    testing_support::KeepTheTrailerAway();
    ASSERT_TRUE(world().LoadSceneNow("MainMenu"));
    Frames(2);
    engine::Links::Clear();
    for (int press = 0; press < 2 && world().activeSceneName() == "MainMenu"; ++press) {
      Object* o = world().Find(path);
      ASSERT_NE(o, nullptr) << path;
      o->GetComponent<Button>()->Click();
      Frames(30);
      if (Object* gate = world().Find("Parent Gate(Clone)/Manager")) {
        auto* g = gate->GetComponent<zoravel::ParentalGate>();
        if (g && g->isOpen()) {
          const int sum = g->first + g->second;
          if (sum >= 10) gate->SendMessage("On" + std::to_string(sum / 10) + "Clicked", {}, true);
          gate->SendMessage("On" + std::to_string(sum % 10) + "Clicked", {}, true);
        }
      }
      for (int i = 0; i < 90 && world().activeSceneName() == "MainMenu" && engine::Links::requested().empty(); ++i)
        Frames(1);
      if (!engine::Links::requested().empty()) break;
    }
    EXPECT_TRUE(world().activeSceneName() != "MainMenu" || !engine::Links::requested().empty())
        << path << " leads nowhere";
    EXPECT_NE(world().activeSceneName().rfind("FakeLevel", 0), 0u) << path << " opens " << world().activeSceneName();
  }
  KeyValueStore::Instance().DeleteAll();
}

// A test scene is never a dead end: its Home button goes back to the menu, with a fade.
TEST_F(GameScenes, TestScenesHaveAHomeButtonBackToTheMenu) {
  for (const char* scene : {"FakeLevel1", "FakeLevel2", "DragMap"}) {
    ASSERT_TRUE(world().LoadSceneNow(scene));
    Frames(2);
    Keep(Frame(), std::string("home_button_") + scene);
    ASSERT_NE(world().Find("Buttons/HomeButton"), nullptr) << scene;
    Tap(CentreOf("Buttons/HomeButton"));
    bool faded = false;
    EXPECT_TRUE(RunUntilScene("MainMenu", 90, &faded)) << scene;
    EXPECT_TRUE(faded) << scene;
    for (int i = 0; i < 90 && FadingTransition::Instance().busy(); ++i) Frames(1);  // the fade in ends
  }
}

TEST_F(GameScenes, TheGalleryButtonOpensTheGalleryWhileItsFlagIsOn) {
  zoravel::Preferences::SetBool("Gallery", true);
  ASSERT_TRUE(world().LoadSceneNow("MainMenu"));
  Frames(2);
  Tap(CentreOf("Canvas/Gallery"));
  bool faded = false;
  ASSERT_TRUE(RunUntilScene("Gallery", 90, &faded));
  EXPECT_TRUE(faded);
}

TEST_F(GameScenes, TweakScreenTogglesAFlagByItsButton) {
  KeyValueStore::Instance().SetInt("Gallery", 2);  // not written by the game: reads false
  ASSERT_TRUE(world().LoadSceneNow("Tweaks"));
  Frames(1);
  Keep(Frame(), "tweaks");
  EXPECT_FALSE(zoravel::Preferences::GetBool("Gallery"));
  // The toggles stack from (640, 360), top-left origin: the second one is "Gallery".
  const float h = 28 * 1.3f + 16;
  Vec2 gallery{700, 720 - (360 + (h + 4) + h / 2)};
  Tap(gallery);
  EXPECT_TRUE(zoravel::Preferences::GetBool("Gallery"));
  EXPECT_EQ(KeyValueStore::Instance().GetInt("Gallery"), 1);
  Tap(gallery);
  EXPECT_FALSE(zoravel::Preferences::GetBool("Gallery"));
  // "Back Main Menu" sits in its own area from (640, 240).
  Tap({700, 720 - (240 + h / 2)});
  ASSERT_TRUE(RunUntilScene("MainMenu", 60));
}

}  // namespace
