// The menu's herd: its honeycomb layout and colour spreading, the shadows, and a tap on an animal
// that opens its level at that animal, whatever saved scene the gallery armed before.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/animals/animal_identifier.h"
#include "game/menu/main_menu_button_handler.h"
#include "game/menu/menu_animal_manager.h"
#include "game/menu/menu_animal_shadow.h"
#include "game/menu/menu_animals_collection.h"
#include "game/menu/select_level.h"
#include "engine/input/input.h"
#include "game/pictures/game_state_manager.h"
#include "support/render_fixture.h"
#include "support/world_fixture.h"

using namespace engine;
using zoravel::AnimalIdentifier;
using zoravel::MenuAnimalManager;
using zoravel::MenuAnimalsCollection;

namespace {

// Two fixtures cover the herd from both ends. MenuHerdLayoutTest builds small herds in a bare
// world and either calls Fill, SpreadColours and Step directly on plain lists or lets the
// collection lay out its zoo in a frame. MenuAnimalsTest loads the real MainMenu scene and follows
// a click or a finger through the button to the opened level. Grids are keyed by row first, then
// column, both counted from 0 in the middle with negative numbers on one side. The armed scene and
// the touches are global state, so their order against the frames matters.
class MenuHerdLayoutTest : public testing_support::WorldTest {
 protected:
  // A canvas with a herd of plain animals named after the letters of `names`, coloured as given.
  MenuAnimalsCollection* MakeHerd(const std::vector<std::pair<std::string, std::string>>& animals, float rows) {
    Object* canvas = world().CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    Object* herd = world().CreateObject("Herd", &canvas->transform());
    herd->AddComponent<RectTransform>()->sizeDelta = {600, 300};
    auto* collection = herd->AddComponent<MenuAnimalsCollection>();
    Object* zoo = world().CreateObject("Zoo", &herd->transform());
    zoo->AddComponent<RectTransform>();
    for (const auto& [name, colour] : animals) {
      Object* o = world().CreateObject(name, &zoo->transform());
      o->AddComponent<RectTransform>();
      o->AddComponent<MenuAnimalManager>()->mainColor = colour;
    }
    // These fields are filled in after AddComponent, so the collection may read them no earlier
    // than its first frame. Callers run Frames(1) before they look at the layout.
    collection->zoo = zoo;
    collection->animalsPerScreen = {6, rows};
    collection->activeScreenHeight = 1;
    return collection;
  }
  static std::vector<MenuAnimalManager*> Plain(int n, const std::string& colour = "red") {
    std::vector<MenuAnimalManager*> out;
    for (int i = 0; i < n; ++i) {
      // The names run a, b, c in list order, so a cell's name tells which place in the list filled
      // it. Above 26 animals the names leave the alphabet.
      Object* o = World::Get().CreateObject(std::string(1, static_cast<char>('a' + i)));
      auto* m = o->AddComponent<MenuAnimalManager>();
      m->mainColor = colour;
      out.push_back(m);
    }
    return out;
  }
};

TEST_F(MenuHerdLayoutTest, RowsRoundHalvesToTheEvenNeighbour) {
  struct Case {
    float rows;
    int rounded;
  };
  // The halves tell the rounding rule apart: 2.5 gives 2 but 3.5 gives 4, where rounding halves up
  // would give 3 and 4. The rounded number is written back into animalsPerScreen.y.
  for (Case c : {Case{2.5f, 2}, Case{3.5f, 4}, Case{3, 3}, Case{2.4f, 2}}) {
    world().Reset();
    std::vector<std::pair<std::string, std::string>> herd;
    for (int i = 0; i < 12; ++i) herd.emplace_back("A" + std::to_string(i), "red");
    MenuAnimalsCollection* collection = MakeHerd(herd, c.rows);
    Frames(1);
    EXPECT_EQ(collection->animalsPerScreen.y, static_cast<float>(c.rounded)) << c.rows;
  }
}

TEST_F(MenuHerdLayoutTest, ColumnsFillFromTheMiddleRowOutwardsAndFromTheMiddleColumn) {
  // With three rows each column takes three animals, in row order 0, -1, 1. So a, b, c fill column
  // 0, then d, e, f column -1, then g, h, i column 1.
  auto list = Plain(9);
  auto grid = MenuAnimalsCollection::Fill(list, 3);
  auto name = [&](int r, int c) { return grid.at(r).at(c)->object().name; };
  const std::map<std::pair<int, int>, std::string> expected = {
      {{0, 0}, "a"},  {{-1, 0}, "b"},  {{1, 0}, "c"},  {{0, -1}, "d"}, {{-1, -1}, "e"},
      {{1, -1}, "f"}, {{0, 1}, "g"},   {{-1, 1}, "h"}, {{1, 1}, "i"}};
  for (const auto& [cell, who] : expected) EXPECT_EQ(name(cell.first, cell.second), who) << cell.first << ", " << cell.second;
  // Step turns one index into the next of the sequence 0, -1, 1, -2, which is how both rows and
  // columns alternate around the middle.
  EXPECT_EQ(MenuAnimalsCollection::Step(0), -1);
  EXPECT_EQ(MenuAnimalsCollection::Step(-1), 1);
  EXPECT_EQ(MenuAnimalsCollection::Step(1), -2);
}

TEST_F(MenuHerdLayoutTest, OnlySwapsThatSeparateEqualColoursHappen) {
  // One colour everywhere: nothing to gain, the fill order stays.
  auto same = Plain(9);
  auto grid = MenuAnimalsCollection::Fill(same, 3);
  EXPECT_EQ(MenuAnimalsCollection::SpreadColours(grid), 0);
  EXPECT_EQ(grid.at(-1).at(0)->object().name, "b");
  // With a single colour, exchanging two cells changes no neighbour's match, so the gain is
  // exactly 0. A swap made on a zero gain would reorder the herd for nothing.
  EXPECT_EQ(MenuAnimalsCollection::TemperatureGainAtSwap(grid, 0, 0, 1, 1), 0);

  // Reds crowded in the middle column: one swap lowers the equal neighbours from 9 to 7.
  world().Reset();
  // Column 0 holds a, b, c, all red. Column -1 holds d blue in row 0, e red in row -1 and f blue
  // in row 1.
  auto mixed = Plain(6, "red");
  mixed[3]->mainColor = mixed[5]->mainColor = "blue";
  auto two = MenuAnimalsCollection::Fill(mixed, 3);
  // Counts matches from each cell's own side, so two cells that list each other count twice. The 9
  // expected below is odd, which shows that the lists from NeighboursOf do not all mirror one
  // another; halving the count would be wrong.
  auto equalPairs = [](const MenuAnimalsCollection::Grid& g) {
    int n = 0;
    for (const auto& [r, row] : g)
      for (const auto& [c, m] : row)
        for (MenuAnimalManager* other : MenuAnimalsCollection::NeighboursOf(g, r, c)) n += other->mainColor == m->mainColor;
    return n;
  };
  const int before = equalPairs(two);
  // The capture has to exist before SpreadColours runs, or the "Swapped " line would be missed.
  LogCapture log;
  const int swaps = MenuAnimalsCollection::SpreadColours(two);
  EXPECT_EQ(swaps, 1);
  EXPECT_EQ(before, 9);
  EXPECT_EQ(equalPairs(two), 7);
  // Row -1 of column 0 was b's cell and red. SpreadColours changes the grid it is given, so the
  // blue animal is read from the same grid afterwards.
  EXPECT_EQ(two.at(-1).at(0)->mainColor, "blue") << "b went to the corner of the other column";
  EXPECT_TRUE(log.Contains("Swapped "));
}

TEST_F(MenuHerdLayoutTest, PlacedCellsAreRenamedAndOddRowsShiftLeft) {
  // Six different colours leave no equal neighbours to separate, so each animal stays in the cell
  // that Fill gave it and the names below can be fixed.
  MenuAnimalsCollection* collection =
      MakeHerd({{"Lion", "a"}, {"Zebra", "b"}, {"Hippo", "c"}, {"Rhino", "d"}, {"Giraffe", "e"}, {"Koala", "f"}}, 3);
  Frames(1);
  ASSERT_EQ(collection->animals.size(), 6u);
  // The path also shows that a placed animal has left Zoo and hangs directly under Herd.
  EXPECT_NE(world().Find("Canvas/Herd/0, -1: Zebra"), nullptr) << "column, row: name";
  const float cellH = 300.0f / 3, cellW = 600.0f / 6;
  struct Case {
    const char* path;
    float x, y;
  };
  // A cell is 100 by 100 here. Koala, sixth in the list, gets column -1, row 1: x = -100 - 50 =
  // -150 and y = (1 - 0.1) * 100 = 90. Rows -1 and 1 are both tried because -1 % 2 is -1 in C++,
  // so an oddness test against 1 would miss the negative rows.
  for (Case c : {Case{"Canvas/Herd/0, 0: Lion", 0, cellH * -0.1f}, Case{"Canvas/Herd/0, -1: Zebra", -0.5f * cellW, cellH * -1.1f},
                 Case{"Canvas/Herd/-1, 1: Koala", -1.5f * cellW, cellH * 0.9f}}) {
    Object* o = world().Find(c.path);
    ASSERT_NE(o, nullptr) << c.path;
    const Vec2 at = o->GetComponent<RectTransform>()->anchoredPosition;
    EXPECT_NEAR(at.x, c.x, 1e-3f) << c.path;
    EXPECT_NEAR(at.y, c.y, 1e-3f) << c.path;
  }
}

// Runs on the shipped assets at 1280 by 720. Animal searches the current world on each call and
// gives null when the kind is absent; its result must be fetched again after a scene load.
class MenuAnimalsTest : public testing_support::RenderTest {
 protected:
  MenuAnimalsTest() : RenderTest(testing_support::GameAssets(), 1280, 720) {}
  static MenuAnimalManager* Animal(AnimalIdentifier::Type kind) {
    for (MenuAnimalManager* m : World::Get().FindObjectsOfType<MenuAnimalManager>())
      if (m->animalIdentifier == kind) return m;
    return nullptr;
  }
};

// The herd stands as 24 animals with their shadows: each a black figure with a coloured copy
// standing on it, and a tap area of 80 % of its size.
TEST_F(MenuAnimalsTest, EveryAnimalHasAShadowAndATapArea) {
  ASSERT_TRUE(world().LoadSceneNow("MainMenu"));
  Frames(2);
  auto* herd = world().FindObjectOfType<MenuAnimalsCollection>();
  ASSERT_NE(herd, nullptr);
  EXPECT_EQ(herd->animals.size(), 24u);
  for (const auto& h : herd->animals) {
    MenuAnimalManager* m = h.get();
    ASSERT_NE(m, nullptr);
    auto* figure = m->object().GetComponent<SkeletonGraphic>();
    ASSERT_NE(figure, nullptr) << m->object().name;
    EXPECT_TRUE(figure->valid()) << m->object().name;
    // The animal's own graphic is the black one, and the coloured copy is expected as its first
    // child. Another child placed before it would break the lookup below.
    EXPECT_EQ(figure->color.r, 0) << m->object().name << " is the shadow";
    auto* copy = m->object().transform().GetChild(0).object().GetComponent<SkeletonGraphic>();
    ASSERT_NE(copy, nullptr) << m->object().name;
    EXPECT_EQ(copy->color.r, 1) << m->object().name << "'s copy keeps its colours";
    auto* handler = m->object().GetComponent<zoravel::MainMenuButtonHandler>();
    ASSERT_NE(handler, nullptr);
    ASSERT_TRUE(handler->button);
    const Rect mine = m->object().GetComponent<RectTransform>()->rect();
    // The tap area is measured on the button's own object, not on the animal's. An animal 200 by
    // 100 would need an area of 160 by 80.
    const Rect area = handler->button->object().GetComponent<RectTransform>()->rect();
    EXPECT_NEAR(area.width, 0.8f * mine.width, 1e-4f);
    EXPECT_NEAR(area.height, 0.8f * mine.height, 1e-4f);
  }
}

// Each menu animal opens its level with the camera and the boat at that animal, and no saved
// scene restored even when the gallery had just armed one.
TEST_F(MenuAnimalsTest, EachAnimalOpensItsLevelAtItself) {
  ASSERT_TRUE(world().LoadSceneNow("MainMenu"));
  Frames(2);
  // Kinds and levels are copied out first, since the loop reloads MainMenu and pointers to these
  // animals would not outlive that.
  std::vector<std::pair<AnimalIdentifier::Type, AnimalIdentifier::Level>> herd;
  for (MenuAnimalManager* m : world().FindObjectsOfType<MenuAnimalManager>())
    herd.emplace_back(m->animalIdentifier, m->levelIdentifier);
  ASSERT_EQ(herd.size(), 24u);
  // Indexed by the numeric value of AnimalIdentifier::Level, so this order must follow the enum's.
  const char* levels[] = {"Savana", "Dinosaurs", "Australia", "Pole"};
  for (const auto& [kind, level] : herd) {
    const std::string name = AnimalIdentifier::TypeName(kind);
    SCOPED_TRACE(name);
    ASSERT_TRUE(world().LoadSceneNow("MainMenu"));
    Frames(2);
    // The gallery's Play had armed a picture's scene that puts this animal far away.
    auto armed = std::make_shared<zoravel::GameState>();
    zoravel::ObjectSituation far;
    // x = 400 lies well beyond the limit of 300 checked later, so a restored scene cannot pass for
    // the level's own placement.
    far.position = {400, 3, 0};
    far.rotation = Quat::identity();
    armed->positions.Set(name, far);
    zoravel::GameStateManager::Instance().currentGameState = armed;

    MenuAnimalManager* m = Animal(kind);
    ASSERT_NE(m, nullptr);
    m->object().GetComponent<zoravel::MainMenuButtonHandler>()->button->Click();
    // Checked before any frame runs: the click itself must drop the armed scene, ahead of the
    // level's loading.
    EXPECT_FALSE(zoravel::GameStateManager::Instance().currentGameState);
    // The change of scene may take some frames; the loop stops as soon as it happens and gives up
    // after 30.
    for (int i = 0; i < 30 && world().activeSceneName() == "MainMenu"; ++i) Frames(1);
    ASSERT_EQ(world().activeSceneName(), levels[static_cast<int>(level)]);
    Frames(3);
    AnimalIdentifier* target = nullptr;
    for (AnimalIdentifier* a : world().FindObjectsOfType<AnimalIdentifier>())
      if (a->type == kind) target = a;
    ASSERT_NE(target, nullptr);
    EXPECT_LT(target->transform().position().x, 300) << "not where the armed scene put it";
    Camera* cam = Camera::main();
    Object* boat = world().Find("Boat");
    ASSERT_NE(cam, nullptr);
    ASSERT_NE(boat, nullptr);
    EXPECT_NEAR(cam->transform().position().x, target->transform().position().x, 0.5f) << "the camera at the animal";
    EXPECT_NEAR(boat->transform().position().x, target->transform().position().x, 0.5f) << "the boat at the animal";
    EXPECT_EQ(zoravel::GameStateManager::Instance().selectedType, 0) << "the choice is forgotten";
  }
}

// A finger that lands on an animal and swipes the herd's page away opens nothing; a finger that
// lands on one and lifts opens its level.
TEST_F(MenuAnimalsTest, ASwipeAcrossTheHerdOpensNoLevel) {
  ASSERT_TRUE(world().LoadSceneNow("MainMenu"));
  Frames(2);
  auto* carousel = world().FindObjectOfType<zoravel::SelectLevel>();
  carousel->ShowPage(4);
  // Lets the page come to rest, because the finger's position is taken from where the button
  // stands on the screen.
  Frames(60);
  auto centre = [](MenuAnimalManager* m) {
    const Rect r = m->object().GetComponent<zoravel::MainMenuButtonHandler>()->button->object()
                       .GetComponent<RectTransform>()->ScreenRect();
    return Vec2{r.x + r.width / 2, r.y + r.height / 2};
  };
  MenuAnimalManager* penguin = Animal(AnimalIdentifier::Type::Penguin);
  ASSERT_NE(penguin, nullptr);
  Vec2 at = centre(penguin);
  Input::FingerDown(0, at);
  Frames(1);
  for (int i = 1; i <= 4; ++i) {
    // Each move gets its own frame, so the drag arrives as 5, 10, 15 and 20 px rather than as one
    // jump.
    Input::FingerMove(0, {at.x + 5.0f * static_cast<float>(i), at.y});  // 20 px: springs back
    Frames(1);
  }
  Input::FingerUp(0, {at.x + 20, at.y});
  // Half a second in which a level wrongly opened by the swipe would show itself, and in which the
  // page can settle back.
  Frames(30);
  EXPECT_EQ(world().activeSceneName(), "MainMenu");
  EXPECT_EQ(carousel->currentSelectedPage(), 4);
  // Measured again, as the swipe moved the page. The log capture starts only now, so the first
  // touch's tapping messages cannot satisfy the checks below.
  at = centre(penguin);
  LogCapture log;
  Input::FingerDown(0, at);
  Frames(1);
  EXPECT_TRUE(log.Contains("startTapping"));
  EXPECT_FALSE(log.Contains("stopTapping"));
  Input::FingerUp(0, at);
  Frames(1);
  EXPECT_TRUE(log.Contains("stopTapping"));
  for (int i = 0; i < 30 && world().activeSceneName() == "MainMenu"; ++i) Frames(1);
  EXPECT_EQ(world().activeSceneName(), "Pole");
}

}  // namespace
