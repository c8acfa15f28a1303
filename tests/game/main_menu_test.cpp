// The main menu played with fingers: the level carousel's swipes and page buttons, the colours and
// clouds that follow it, and the grown-ups' buttons behind the gate.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/audio_bank.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/services/links.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/video/video_player.h"
#include "game/app/global_vars.h"
#include "game/app/preferences.h"
#include "game/grownup/app_links.h"
#include "game/grownup/parental_gate.h"
#include "game/grownup/trailer_manager.h"
#include "game/menu/ancillary_objects_in_main_menu.h"
#include "game/menu/carousel_button_manager.h"
#include "game/menu/select_level.h"
#include "game/pictures/game_state_manager.h"
#include "support/trailer_away.h"
#include "support/render_fixture.h"

using namespace engine;
using zoravel::AncillaryObjectsInMainMenu;
using zoravel::CarouselButtonManager;
using zoravel::SelectLevel;

namespace {

class MainMenuTest : public testing_support::RenderTest {
 protected:
  MainMenuTest() : RenderTest(testing_support::GameAssets(), 1280, 720) {}

  void OpenMenu(int w = 1280, int h = 720) {
    Screen::SetSize(w, h);
    zoravel::Preferences::SetBool("Gallery", true);  // the gallery button on show
    testing_support::KeepTheTrailerAway();
    ASSERT_TRUE(world().LoadSceneNow("MainMenu"));
    Frames(2);
    carousel = world().FindObjectOfType<SelectLevel>();
    buttons = world().FindObjectOfType<CarouselButtonManager>();
    decoration = world().FindObjectOfType<AncillaryObjectsInMainMenu>();
    ASSERT_NE(carousel, nullptr);
    ASSERT_NE(buttons, nullptr);
    ASSERT_NE(decoration, nullptr);
    AudioBank::ClearFired();
  }
  static int Announcements() {
    const auto& f = AudioBank::fired();
    return static_cast<int>(std::count(f.begin(), f.end(), "SfxCustom_TouchMenu"));
  }
  // A finger that lands low on the screen, moves `dx` pixels in `steps` frames, then lifts.
  static void Swipe(float dx, float y = 200, int steps = 6, bool lift = true) {
    const Vec2 from{640, y};
    Input::FingerDown(3, from);
    Frames(1);
    for (int i = 1; i <= steps; ++i) {
      Input::FingerMove(3, {from.x + dx * static_cast<float>(i) / static_cast<float>(steps), y});
      Frames(1);
    }
    if (!lift) return;
    Input::FingerUp(3, {from.x + dx, y});
    Frames(1);
  }
  static void Tap(Vec2 at) {
    Input::FingerDown(4, at);
    Frames(1);
    Input::FingerUp(4, at);
    Frames(2);
  }
  static Vec2 CentreOf(const std::string& path) {
    Object* o = World::Get().Find(path);
    EXPECT_NE(o, nullptr) << path;
    if (!o) return {};
    Rect r = o->GetComponent<RectTransform>()->ScreenRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
  bool RunUntilScene(const std::string& name, int maxFrames = 60) {
    for (int i = 0; i < maxFrames && world().activeSceneName() != name; ++i) Frames(1);
    return world().activeSceneName() == name;
  }
  static void ExpectColor(Color c, const char* hex, const std::string& what) {
    Color want;
    ASSERT_TRUE(Color::FromHex(hex, want));
    EXPECT_NEAR(c.r, want.r, 0.01f) << what;
    EXPECT_NEAR(c.g, want.g, 0.01f) << what;
    EXPECT_NEAR(c.b, want.b, 0.01f) << what;
  }

  SelectLevel* carousel = nullptr;
  CarouselButtonManager* buttons = nullptr;
  AncillaryObjectsInMainMenu* decoration = nullptr;
};

// A drag must pass 30 pixels to turn a page, and it turns while the finger is still down; one
// page per touch however far it goes; shorter drags spring back.
// The menu as it ships carries the trailer pop-up: hidden at the first three starts, on show at the
// fourth, its picture moving.
TEST_F(MainMenuTest, TheFourthStartOfTheMenuShowsTheTrailer) {
  engine::KeyValueStore::Instance().DeleteAll();
  for (int start = 1; start <= 4; ++start) {
    SCOPED_TRACE(start);
    ASSERT_TRUE(world().LoadSceneNow("MainMenu"));
    Frames(2);
    auto* trailer = world().FindObjectOfType<zoravel::TrailerManager>();
    ASSERT_NE(trailer, nullptr);
    EXPECT_EQ(trailer->isShown(), start == 4);
  }
  // The video's own rectangle on the screen, a second apart (y up on the screen, down in the frame).
  auto* player = world().FindObjectOfType<engine::VideoPlayer>();
  ASSERT_NE(player, nullptr);
  engine::Object* picture = player->targetImage ? &player->targetImage->object() : &player->object();
  Frames(60);  // the pop-up has slid in
  const engine::Rect r = picture->GetComponent<engine::RectTransform>()->ScreenRect();
  auto inside = [&r](const engine::Bitmap& f) {
    std::vector<uint8_t> out;
    for (int y = std::max(0, int(f.height - r.y - r.height)); y < std::min(f.height, int(f.height - r.y)); y += 4)
      for (int x = std::max(0, int(r.x)); x < std::min(f.width, int(r.x + r.width)); x += 4)
        out.insert(out.end(), f.pixel(x, y), f.pixel(x, y) + 3);
    return out;
  };
  const std::vector<uint8_t> early = inside(Frame());
  Frames(60);
  const std::vector<uint8_t> later = inside(Frame());
  ASSERT_GT(early.size(), 300u) << "the video is on the screen";
  EXPECT_NE(early, later) << "its picture moves";
}

TEST_F(MainMenuTest, ADragTurnsAPageOnlyPastThirtyPixels) {
  struct Case {
    float dx;
    int page;  // shown after the drag
  };
  for (Case c : {Case{-30, 0}, Case{-31, 1}, Case{30, 0}, Case{-29, 0}, Case{-400, 1}, Case{31, 0}}) {
    SCOPED_TRACE(c.dx);
    OpenMenu();
    Swipe(c.dx, 200, 6, false);
    EXPECT_EQ(carousel->currentSelectedPage(), c.page) << "while the finger is down";
    EXPECT_EQ(Announcements(), c.page == 0 ? 0 : 1);
    Input::FingerUp(3, {640 + c.dx, 200});
    Frames(40);
    EXPECT_EQ(carousel->currentSelectedPage(), c.page);
    const float rest = -static_cast<float>(c.page) * (carousel->wide + 40);
    EXPECT_NEAR(carousel->screenPosition, rest, 1.0f) << "the strip rests on the page";
  }
}

// The paging of the first two pages, step by step, and the ends of the strip.
TEST_F(MainMenuTest, SwipesWalkThePagesAndStopAtBothEnds) {
  OpenMenu();
  EXPECT_EQ(carousel->pageCount, 1);
  EXPECT_EQ(carousel->side, "right");
  Swipe(-100);
  EXPECT_EQ(carousel->pageCount, 2);
  EXPECT_EQ(carousel->currentSelectedPage(), 1);
  Swipe(100);
  EXPECT_EQ(carousel->side, "left");
  EXPECT_EQ(carousel->pageCount, 0);
  EXPECT_EQ(carousel->currentSelectedPage(), 0);
  Swipe(100);  // the first page: nothing to the right
  EXPECT_EQ(carousel->pageCount, 0);
  EXPECT_EQ(carousel->currentSelectedPage(), 0);
  EXPECT_EQ(Announcements(), 2);
  Swipe(-100);
  EXPECT_EQ(carousel->side, "right");
  EXPECT_EQ(carousel->pageCount, 2);
  EXPECT_EQ(carousel->currentSelectedPage(), 1);
  Swipe(-100);
  Swipe(-100);
  Swipe(-100);
  EXPECT_EQ(carousel->currentSelectedPage(), 4) << "the herd's page, after the four levels";
  AudioBank::ClearFired();
  Swipe(-100);  // the last page: nothing further left
  Frames(30);
  EXPECT_EQ(carousel->currentSelectedPage(), 4);
  EXPECT_EQ(Announcements(), 0);
  EXPECT_NEAR(carousel->screenPosition, -4 * (carousel->wide + 40), 1.0f);
}

// Only the lower 60 % of the screen swipes; the gate holds the strip still; a second finger
// while the first is down changes nothing.
TEST_F(MainMenuTest, TheStripIgnoresHighTouchesOtherFingersAndTheGate) {
  OpenMenu();
  Swipe(-200, 0.6f * 720 + 5);
  EXPECT_EQ(carousel->currentSelectedPage(), 0) << "a touch high up";
  EXPECT_NEAR(carousel->screenPosition, 0, 0.01f);
  Swipe(-200, 0.6f * 720 - 5);
  EXPECT_EQ(carousel->currentSelectedPage(), 1) << "a touch just below the line";

  // A resting finger, then another one that slides.
  Input::FingerDown(1, {300, 200});
  Frames(1);
  Swipe(200);
  EXPECT_EQ(carousel->currentSelectedPage(), 1) << "the second finger";
  Input::FingerUp(1, {300, 200});
  Frames(1);

  zoravel::GlobalVars::ParentalGateIsShown = true;
  const float at = carousel->screenPosition;
  Swipe(300, 200, 6, false);
  EXPECT_NEAR(carousel->screenPosition, at, 0.01f) << "under the gate";
  EXPECT_EQ(carousel->currentSelectedPage(), 1);
  Input::FingerUp(3, {940, 200});
  Frames(1);
  zoravel::GlobalVars::ParentalGateIsShown = false;
  Swipe(200);
  EXPECT_EQ(carousel->currentSelectedPage(), 0) << "after the gate";
}

// Each page's button shows its page first and starts its level when pressed again; the first page
// is shown when the menu opens. Either start forgets a saved scene the gallery armed.
TEST_F(MainMenuTest, APageButtonShowsItsPageThenStartsItsLevel) {
  struct Case {
    int page;
    const char* level;
    int presses;
  };
  for (Case c : {Case{0, "Pole", 1}, Case{1, "Dinosaurs", 2}, Case{2, "Savana", 2}, Case{3, "Australia", 2}}) {
    SCOPED_TRACE(c.level);
    OpenMenu();
    zoravel::GameStateManager::Instance().currentGameState = std::make_shared<zoravel::GameState>();
    const std::string path = std::string("Canvas/Carousel/") + c.level;
    if (c.presses == 2) {
      // The page may lie beyond the screen's edge: its button is pressed as the scene binds it.
      world().Find(path)->GetComponent<Button>()->Click();
      Frames(1);
      EXPECT_EQ(carousel->currentSelectedPage(), c.page);
      EXPECT_EQ(Announcements(), 1);
      EXPECT_EQ(world().activeSceneName(), "MainMenu");
      Frames(30);
    }
    Tap(CentreOf(path));
    EXPECT_FALSE(zoravel::GameStateManager::Instance().currentGameState) << "the level starts as designed";
    EXPECT_TRUE(RunUntilScene(c.level));
  }
}

// A finger that swipes the strip from one page's picture presses nothing: neither the page it
// started on nor, later, a tap elsewhere.
TEST_F(MainMenuTest, ASwipeThatBeganOnAPagePressesNothing) {
  OpenMenu();
  Swipe(-150, 360);  // from the first page's picture
  Frames(30);
  EXPECT_EQ(carousel->currentSelectedPage(), 1);
  Tap({640, 40});  // below the pages, on the backdrop
  Frames(5);
  EXPECT_EQ(world().activeSceneName(), "MainMenu");
  EXPECT_EQ(carousel->currentSelectedPage(), 1);
  Tap(CentreOf("Canvas/Carousel/Dinosaurs"));
  EXPECT_TRUE(RunUntilScene("Dinosaurs"));
}

// The Play sign starts the level of the page shown.
TEST_F(MainMenuTest, PlayStartsTheShownPage) {
  OpenMenu();
  Swipe(-100);
  Frames(30);
  Tap(CentreOf("Canvas/Play"));
  EXPECT_TRUE(RunUntilScene("Dinosaurs"));
}

// The background takes each page's colour in half a second; the Play sign goes on pulsing.
TEST_F(MainMenuTest, TheBackgroundFollowsThePage) {
  OpenMenu();
  Camera* cam = Camera::main();
  Image* backdrop = world().Find("Canvas/Backdrop")->GetComponent<Image>();
  ExpectColor(cam->backgroundColor, "#320030", "at start");
  ExpectColor(backdrop->color, "#320030", "the backdrop at start");
  const char* colours[] = {"#320030", "#FF7B03", "#21A34B", "#1A8FD6", "#8E5BD6"};
  for (int page : {1, 2, 3, 4, 2, 1, 0}) {
    carousel->ShowPage(page);
    Frames(35);
    ExpectColor(cam->backgroundColor, colours[page], "page " + std::to_string(page));
    ExpectColor(backdrop->color, colours[page], "the backdrop on page " + std::to_string(page));
  }
  const float y = world().Find("Canvas/Play")->GetComponent<RectTransform>()->anchoredPosition.y;
  EXPECT_NEAR(y, decoration->playOriginalY, 0.01f);
  EXPECT_NE(world().Find("Canvas/Play")->transform().localScale().x, 1.0f) << "the sign pulses";
}

TEST_F(MainMenuTest, TheCloudsArePlacedForTheScreensShape) {
  struct Case {
    int w, h;
    Vec2 left, right;
    bool phoneCloudShown;
  };
  const Case cases[] = {{2436, 1125, {410, -190}, {-319, 63}, true},
                        {1920, 1080, {186, -186}, {-139, 116}, true},
                        {2048, 1536, {100, -215}, {-90, 120}, false},
                        {2400, 1080, {100, -215}, {-90, 120}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    OpenMenu(c.w, c.h);
    const Vec2 left = decoration->leftCloud->anchoredPosition, right = decoration->rightCloud->anchoredPosition;
    EXPECT_NEAR(left.x, c.left.x, 0.01f);
    EXPECT_NEAR(left.y, c.left.y, 0.01f);
    EXPECT_NEAR(right.x, c.right.x, 0.01f);
    EXPECT_NEAR(right.y, c.right.y, 0.01f);
    const Vec2 phone = world().Find("Canvas/Phone Cloud")->GetComponent<RectTransform>()->anchoredPosition;
    EXPECT_EQ(phone.x != -1000, c.phoneCloudShown);
  }
}

// Every element of the menu lies on the screen and none covers another, on every screen shape.
TEST_F(MainMenuTest, NothingOverlapsAndNothingLeavesTheScreen) {
  struct Shape {
    int w, h;
  };
  for (Shape s : {Shape{2048, 1536}, Shape{1920, 1080}, Shape{1280, 720}, Shape{2400, 1080}, Shape{1560, 720}}) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    OpenMenu(s.w, s.h);
    Frames(60);  // the shown page has grown to its size
    std::vector<std::pair<std::string, Rect>> parts;
    for (const char* path : {"Canvas/Play", "Canvas/Carousel/Pole", "Canvas/Gallery", "Canvas/Parents",
                             "Canvas/MoreApps", "Canvas/Left Cloud", "Canvas/Right Cloud", "Canvas/Phone Cloud"}) {
      Object* o = world().Find(path);
      ASSERT_NE(o, nullptr) << path;
      auto* rect = o->GetComponent<RectTransform>();
      if (rect->anchoredPosition.x == -1000 && rect->anchoredPosition.y == -1000) continue;  // out of sight here
      const Rect r = rect->ScreenRect();
      EXPECT_GE(r.x, 0) << path;
      EXPECT_GE(r.y, 0) << path;
      EXPECT_LE(r.x + r.width, static_cast<float>(s.w)) << path;
      EXPECT_LE(r.y + r.height, static_cast<float>(s.h)) << path;
      parts.emplace_back(path, r);
    }
    for (size_t i = 0; i < parts.size(); ++i)
      for (size_t j = i + 1; j < parts.size(); ++j) {
        const Rect& a = parts[i].second;
        const Rect& b = parts[j].second;
        const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
        EXPECT_TRUE(apart) << parts[i].first << " covers " << parts[j].first;
      }
  }
}

// The grown-ups' button: a wrong sum leads nowhere, the right one opens the credits.
TEST_F(MainMenuTest, TheParentsButtonOpensTheCreditsOnlyThroughTheGate) {
  OpenMenu();
  Object* manager = world().Find("Parent Gate(Clone)/Manager");
  ASSERT_NE(manager, nullptr);
  auto* gate = manager->GetComponent<zoravel::ParentalGate>();
  auto answer = [&](int value) {
    if (value >= 10) manager->SendMessage("On" + std::to_string(value / 10) + "Clicked", {}, true);
    manager->SendMessage("On" + std::to_string(value % 10) + "Clicked", {}, true);
  };
  Tap(CentreOf("Canvas/Parents"));
  Frames(30);
  ASSERT_TRUE(gate->isOpen());
  answer(gate->first + gate->second + 1);
  Frames(150);
  EXPECT_FALSE(gate->isOpen());
  EXPECT_EQ(world().activeSceneName(), "MainMenu");

  for (int i = 0; i < 60 * 30 && gate->isResting(); ++i) Frames(1);  // the keypad's rest after a slip
  Tap(CentreOf("Canvas/Parents"));
  Frames(30);
  ASSERT_TRUE(gate->isOpen());
  answer(gate->first + gate->second);
  EXPECT_TRUE(RunUntilScene("Credits"));
}

}  // namespace
