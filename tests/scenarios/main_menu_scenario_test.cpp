// The main menu from the game's start, played headless with scripted fingers: swipes through the
// four pages and back (the background takes each page's colour), the page buttons that show their
// page and then start its level, the 30-pixel line between a drag that turns a page and one that
// does not, and taps on the herd's animals.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "engine/core/random.h"
#include "engine/frontend/scenario.h"
#include "engine/image/codecs.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/animals/animal_identifier.h"
#include "game/menu/main_menu_button_handler.h"
#include "game/menu/menu_animal_manager.h"
#include "game/pictures/game_state_manager.h"
#include "support/trailer_away.h"
#include "support/render_fixture.h"

namespace {

namespace fs = std::filesystem;

struct Rgb {
  int r, g, b;
};

class MainMenuScenarioTest : public testing_support::RenderTest {
 protected:
  MainMenuScenarioTest() : RenderTest(testing_support::GameAssets(), 1280, 720) {}

  // Plays a scenario of tests/scenarios from the boot scene; its shots by name.
  std::map<std::string, engine::Bitmap> Play(const std::string& file) {
    std::map<std::string, engine::Bitmap> shots;
    fs::path out;
    if (const char* dir = std::getenv("ZORAVEL_TEST_PNG_DIR")) out = fs::path(dir) / ("menu_" + file);
    else out = fs::temp_directory_path() / ("zoravel-menu-" + std::to_string(::getpid()) + "-" + file);
    fs::remove_all(out);
    fs::create_directories(out);
    std::string error;
    auto scenario = engine::Scenario::Load(fs::path(ZORAVEL_TEST_FIXTURES) / ".." / "scenarios" / file, error);
    EXPECT_TRUE(scenario) << error;
    if (!scenario || !world().LoadSceneNow("Boot")) return shots;
    engine::ScenarioPlayer player(std::move(*scenario), out);
    player.Run();
    EXPECT_EQ(player.errors(), 0);
    for (const auto& entry : fs::directory_iterator(out)) {
      auto image = engine::LoadImageFile(entry.path());
      if (image) shots[entry.path().stem().string()] = *image;
    }
    if (!std::getenv("ZORAVEL_TEST_PNG_DIR")) fs::remove_all(out);
    return shots;
  }
  // The backdrop below the pages, in the middle of the bottom edge (counted from the top).
  static Rgb Backdrop(const engine::Bitmap& shot) {
    const uint8_t* p = shot.pixel(640, 700);
    return {p[0], p[1], p[2]};
  }
};

// Which page's colour the backdrop wears: night purple, orange, green, blue.
int PageOfColour(Rgb c) {
  if (c.r > 150 && c.g > 60 && c.b < 60) return 1;
  if (c.g > c.r + 40 && c.g > c.b + 20) return 2;
  if (c.b > c.r + 60 && c.b > c.g) return 3;
  if (c.r < 90 && c.g < 30 && c.b < 90 && c.r > c.g) return 0;
  return -1;
}

TEST_F(MainMenuScenarioTest, SwipesVisitEveryPageAndItsButtonStartsDinosaurs) {
  auto shots = Play("menu_pages.json");
  ASSERT_EQ(shots.size(), 6u);
  const std::pair<const char*, int> pages[] = {{"page0", 0}, {"page1", 1}, {"page2", 2},         {"page3", 3},
                                                 {"back_to_page0", 0}, {"dinosaurs_shown", 1}};
  for (const auto& [shot, page] : pages) {
    const Rgb c = Backdrop(shots.at(shot));
    EXPECT_EQ(PageOfColour(c), page) << shot << ": " << c.r << ", " << c.g << ", " << c.b;
  }
  EXPECT_EQ(world().activeSceneName(), "Dinosaurs") << "the shown page's button, pressed again";
}

TEST_F(MainMenuScenarioTest, ThePolePageButtonPressedTwiceStartsThePole) {
  auto shots = Play("menu_pole.json");
  ASSERT_EQ(shots.count("pole_shown"), 1u);
  EXPECT_EQ(PageOfColour(Backdrop(shots.at("pole_shown"))), 0);
  EXPECT_EQ(world().activeSceneName(), "Pole");
}

TEST_F(MainMenuScenarioTest, ThirtyPixelsTurnNothingAndThirtyOneTurnAPage) {
  auto shots = Play("menu_short_swipes.json");
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(PageOfColour(Backdrop(shots.at("after_30"))), 0);
  EXPECT_EQ(PageOfColour(Backdrop(shots.at("after_31"))), 1);
  EXPECT_EQ(world().activeSceneName(), "MainMenu");
}

// From the start of the game with fingers: four swipes to the herd, a tap on one animal of each
// level; the level opens with the camera and the boat at that animal, even right after the
// gallery armed a picture's scene.
TEST_F(MainMenuScenarioTest, ATappedMenuAnimalOpensItsLevelAtIt) {
  struct Case {
    zoravel::AnimalIdentifier::Type kind;
    const char* level;
  };
  using Type = zoravel::AnimalIdentifier::Type;
  for (Case c : {Case{Type::Penguin, "Pole"}, Case{Type::Kangaroo, "Australia"}, Case{Type::TRex, "Dinosaurs"},
                 Case{Type::Giraffe, "Savana"}}) {
    SCOPED_TRACE(c.level);
    testing_support::KeepTheTrailerAway();
    ASSERT_TRUE(world().LoadSceneNow("Boot"));
    for (int i = 0; i < 60 && world().activeSceneName() != "MainMenu"; ++i) Frames(1);
    Frames(5);
    for (int swipe = 0; swipe < 4; ++swipe) {
      engine::Input::FingerDown(0, {900, 275});
      Frames(1);
      for (int i = 1; i <= 8; ++i) {
        engine::Input::FingerMove(0, {900.0f - 50.0f * static_cast<float>(i), 275});
        Frames(1);
      }
      engine::Input::FingerUp(0, {500, 275});
      Frames(20);
    }
    Frames(40);  // the herd's page has grown to its size
    zoravel::GameStateManager::Instance().currentGameState = std::make_shared<zoravel::GameState>();
    zoravel::MenuAnimalManager* animal = nullptr;
    for (auto* m : world().FindObjectsOfType<zoravel::MenuAnimalManager>())
      if (m->animalIdentifier == c.kind) animal = m;
    ASSERT_NE(animal, nullptr);
    const engine::Rect area =
        animal->object().GetComponent<zoravel::MainMenuButtonHandler>()->button->object().GetComponent<engine::RectTransform>()->ScreenRect();
    const engine::Vec2 at{area.x + area.width / 2, area.y + area.height / 2};
    ASSERT_GT(at.x, 0);
    ASSERT_LT(at.x, 1280);
    engine::Input::FingerDown(1, at);
    Frames(1);
    engine::Input::FingerUp(1, at);
    for (int i = 0; i < 60 && world().activeSceneName() == "MainMenu"; ++i) Frames(1);
    ASSERT_EQ(world().activeSceneName(), c.level);
    EXPECT_FALSE(zoravel::GameStateManager::Instance().currentGameState);
    Frames(3);
    float x = 0;
    for (auto* a : world().FindObjectsOfType<zoravel::AnimalIdentifier>())
      if (a->type == c.kind) x = a->transform().position().x;
    EXPECT_NEAR(engine::Camera::main()->transform().position().x, x, 0.5f);
    EXPECT_NEAR(world().Find("Boat")->transform().position().x, x, 0.5f);
  }
}

}  // namespace
