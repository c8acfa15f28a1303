// Saved scenes: the snapshot, its file form, reading it back, and restoring a level from it.
#include <gtest/gtest.h>

#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/storage/data_folder.h"
#include "game/common/snapshot_hooks.h"
#include "game/pictures/game_state.h"
#include "game/pictures/game_state_manager.h"
#include "game/pictures/loadable_objects.h"
#include "support/world_fixture.h"

using namespace zoravel;
using engine::Quat;
using engine::Vec3;

namespace {

class SavedStateTest : public testing_support::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    SnapshotHooks::isWaitingOnIsland = [this](engine::Object& o) { return onIsland.count(o.name) > 0; };
    SnapshotHooks::removeFromIsland = [this](engine::Object& o) { removedFromIsland.push_back(o.name); };
    SnapshotHooks::currentWeather = [this](engine::Object&) { return weather; };
    SnapshotHooks::setWeather = [this](engine::Object&, WeatherStatus s) { restoredWeather = s; };
  }
  engine::Object* Animal(const std::string& name, Vec3 at, float turn = 0) {
    engine::Object* o = world().CreateObject(name);
    o->transform().SetPosition(at);
    o->transform().SetRotation(Quat::FromZ(turn));
    o->AddComponent<LoadablePositionalObject>();
    return o;
  }
  std::set<std::string> onIsland;
  std::vector<std::string> removedFromIsland;
  WeatherStatus weather = WeatherStatus::Snow;
  std::optional<WeatherStatus> restoredWeather;
};

TEST_F(SavedStateTest, SnapshotSkipsIslandAnimalsAndTheFileEndsWithMeta) {
  Animal("Lion", {1.5f, -2.25f, 0}, 30);
  Animal("Zebra", {3, 0, 0});
  Animal("Hippo", {-4, 1, 0});
  Animal("Giraffe", {9, 9, 0});
  onIsland.insert("Giraffe");
  world().CreateObject("Commands")->AddComponent<LoadableNonPositionalObject>();

  auto& manager = GameStateManager::Instance();
  manager.TakeGameStateSnapshot();
  EXPECT_EQ(manager.savingGameState->positions.size(), 4u);
  std::string path = manager.SaveGameStateAtKey("picture3Key", true);
  ASSERT_FALSE(path.empty());
  auto text = engine::DataFolder::ReadFile(path);
  ASSERT_TRUE(text);
  auto j = nlohmann::json::parse(*text);
  EXPECT_EQ(text->rfind("{\"_keys\":[\"Lion\",", 0), 0u) << "members in order";
  ASSERT_EQ(j["_keys"].size(), 5u);
  EXPECT_EQ(j["_keys"].back(), "META");
  EXPECT_EQ(text->find('\n'), std::string::npos) << "compact";
  EXPECT_EQ(text->substr(text->rfind("{\"position\"")),
            R"({"position":{"x":0,"y":0,"z":0},"rotation":{"x":0,"y":0,"z":0,"w":0},"weatherStatus":0,)"
            R"("isFinale":true,"level":"","blob":""}]})")
      << "no scene is active in this test, so the level is empty";
  EXPECT_EQ(j["_values"][3]["weatherStatus"], 3);

  // Read back: every float is the very same value.
  manager.LoadGameStateAtPath(path);
  ASSERT_TRUE(manager.currentGameState);
  const ObjectSituation* lion = manager.currentGameState->positions.Find("Lion");
  ASSERT_NE(lion, nullptr);
  EXPECT_EQ(lion->position, (Vec3{1.5f, -2.25f, 0}));
  EXPECT_EQ(lion->rotation, Quat::FromZ(30));
}

TEST_F(SavedStateTest, FloatsRoundTripExactly) {
  for (float v : {0.1f, -3.3333333f, 1e-7f, 123456.78f, 16777217.0f, -0.0f, 3.4028235e38f}) {
    std::string s = FormatFloat(v);
    EXPECT_EQ(std::stof(s), v) << s;
    EXPECT_EQ(s.find(','), std::string::npos);
  }
}

TEST_F(SavedStateTest, ReadingToleratesShortListsMissingMembersAndRejectsJunk) {
  struct Case {
    std::string text;
    bool readable;
    size_t entries;
  };
  const Case cases[] = {
      {R"({"_keys":["a","b","META"],"_values":[{"level":"Savana"},{}]})", true, 2},
      {R"({"_keys":["a"],"_values":[{},{},{}]})", true, 1},
      {R"({"_keys":[],"_values":[]})", true, 0},
      {R"({"_values":[{}]})", true, 0},
      {R"({"_keys":["a","a"],"_values":[{"level":"x"},{"level":"y"}]})", true, 1},
      {"not json", false, 0},
      {"[1,2]", false, 0},
      {R"({"_keys":[1],"_values":[{}]})", false, 0},
      {R"({"_keys":"a","_values":[]})", false, 0},
      {R"({"_keys":["a"],"_values":[{"position":)" + std::string(100000, '[') + "}]}", false, 0},
  };
  for (const auto& c : cases) {
    auto state = GameState::FromJson(c.text);
    EXPECT_EQ(state.has_value(), c.readable) << c.text.substr(0, 80);
    if (state) {
      EXPECT_EQ(state->positions.size(), c.entries) << c.text.substr(0, 80);
    }
  }
  auto state = GameState::FromJson(R"({"_keys":["a"],"_values":[{"weatherStatus":9,"isFinale":"yes"}]})");
  ASSERT_TRUE(state);
  const ObjectSituation* a = state->positions.Find("a");
  EXPECT_EQ(static_cast<int>(a->weatherStatus), 9) << "kept as read; the restore ignores it";

  // Numbers no float can hold keep their defaults, so what is read writes and reads back the same.
  auto huge = GameState::FromJson(R"({"_keys":["b"],"_values":[{"position":{"x":1,"y":2,"z":1e300}}]})");
  ASSERT_TRUE(huge);
  EXPECT_EQ(huge->positions.Find("b")->position, (engine::Vec3{1, 2, 0}));
  auto again = GameState::FromJson(huge->ToJson());
  EXPECT_EQ(again->positions.Find("b")->position, huge->positions.Find("b")->position);
  EXPECT_FALSE(a->isFinale);
  EXPECT_EQ(a->level, "Default");
}

TEST_F(SavedStateTest, FileNamesUseTheTwelveHourClock) {
  std::tm t{};
  t.tm_hour = 21, t.tm_min = 41, t.tm_sec = 7, t.tm_mday = 24, t.tm_mon = 11, t.tm_year = 123;
  EXPECT_EQ(GameStateManager::GameStateFileNameAt("picture3Key", t), "picture3Key_09-41-07_24-12-23.json");
  std::tm morning = t;
  morning.tm_hour = 9;
  EXPECT_EQ(GameStateManager::GameStateFileNameAt("picture3Key", morning),
            GameStateManager::GameStateFileNameAt("picture3Key", t))
      << "twelve hours apart on the same day: the same name";
  t.tm_hour = 0;
  EXPECT_EQ(GameStateManager::GameStateFileNameAt("k", t).substr(0, 4), "k_12");
  EXPECT_EQ(GameStateManager::GameStateFilename("k").rfind(engine::DataFolder::Root().string() + "/k_", 0), 0u);
}

TEST_F(SavedStateTest, RestoreMovesNamedObjectsAfterTheirStartAndTakesThemOffTheIsland) {
  auto state = std::make_shared<GameState>();
  ObjectSituation lion;
  lion.position = {7, 1, 0};
  lion.rotation = Quat::FromZ(90);
  state->positions.Set("Lion", lion);
  ObjectSituation commands;
  commands.weatherStatus = WeatherStatus::Hail;
  state->positions.Set("Commands", commands);
  state->positions.Set("Nobody", lion);
  GameStateManager::Instance().currentGameState = state;

  engine::Object* a = Animal("Lion", {0, 0, 0});
  engine::Object* twin = Animal("Lion", {5, 5, 0});  // two objects of one name go to the one place
  engine::Object* other = Animal("Zebra", {2, 2, 0});
  world().CreateObject("Commands")->AddComponent<LoadableNonPositionalObject>();
  Frames(1);
  EXPECT_EQ(a->transform().position(), (Vec3{0, 0, 0})) << "restored 0.01 s after creation, not at once";
  Frames(1);
  EXPECT_EQ(a->transform().position(), (Vec3{7, 1, 0}));
  EXPECT_EQ(twin->transform().position(), (Vec3{7, 1, 0}));
  EXPECT_EQ(other->transform().position(), (Vec3{2, 2, 0}));
  EXPECT_EQ(removedFromIsland, (std::vector<std::string>{"Lion", "Lion"}));
  EXPECT_EQ(restoredWeather, WeatherStatus::Hail);
}

TEST_F(SavedStateTest, ARestoredWeatherThatNamesNoWeatherLeavesTheDesignedOne) {
  auto state = GameState::FromJson(R"({"_keys":["Commands"],"_values":[{"weatherStatus":7}]})");
  ASSERT_TRUE(state);
  GameStateManager::Instance().currentGameState = std::make_shared<GameState>(*state);
  world().CreateObject("Commands")->AddComponent<LoadableNonPositionalObject>();
  Frames(3);
  EXPECT_FALSE(restoredWeather);
}

TEST_F(SavedStateTest, MissingBrokenOrOutsidePathsLeaveNoState) {
  auto& manager = GameStateManager::Instance();
  auto broken = engine::DataFolder::Root() / "broken.json";
  ASSERT_TRUE(engine::DataFolder::WriteFile(broken, "{\"_keys\": [tru"));
  for (std::string path : {std::string(""), (engine::DataFolder::Root() / "none.json").string(), broken.string(),
                           std::string("/etc/passwd"), (engine::DataFolder::Root() / "../x.json").string()}) {
    manager.currentGameState = std::make_shared<GameState>();
    manager.LoadGameStateAtPath(path);
    EXPECT_FALSE(manager.currentGameState) << path;
  }
}

}  // namespace
