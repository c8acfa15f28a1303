// Saved scenes: the snapshot, its file form, reading it back, and restoring a level from it.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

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

// Takes a level through its whole saved form: a snapshot of the loadable objects, the JSON file,
// the parsed state, and the restore that moves objects of the same name. The state to write sits
// in the manager's savingGameState and the one to restore in currentGameState, which has to be set
// before the objects run their first frames. The hooks installed in SetUp stand for the island and
// the weather, so the tests can steer what a snapshot sees and record what a restore asks for.
class SavedStateTest : public testing_support::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The hooks capture this and use the fixture's members, so they may only be called while the
    // fixture is alive.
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
  // Stays empty until a restore calls setWeather, which tells "no weather set" apart from any
  // weather value.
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
  // Five objects can be saved and Giraffe waits on the island, which leaves Lion, Zebra, Hippo and
  // Commands.
  EXPECT_EQ(manager.savingGameState->positions.size(), 4u);
  std::string path = manager.SaveGameStateAtKey("picture3Key", true);
  ASSERT_FALSE(path.empty());
  auto text = engine::DataFolder::ReadFile(path);
  ASSERT_TRUE(text);
  auto j = nlohmann::json::parse(*text);
  EXPECT_EQ(text->rfind("{\"_keys\":[\"Lion\",", 0), 0u) << "members in order";
  // The four objects plus META, which is added on saving and has to come last.
  ASSERT_EQ(j["_keys"].size(), 5u);
  EXPECT_EQ(j["_keys"].back(), "META");
  EXPECT_EQ(text->find('\n'), std::string::npos) << "compact";
  // The last "position" object in the text belongs to META, so the rest of the file from there is
  // its value and the closing brackets.
  EXPECT_EQ(text->substr(text->rfind("{\"position\"")),
            R"({"position":{"x":0,"y":0,"z":0},"rotation":{"x":0,"y":0,"z":0,"w":0},"weatherStatus":0,)"
            R"("isFinale":true,"level":"","blob":""}]})")
      << "no scene is active in this test, so the level is empty";
  // Index 3 is Commands, the fourth key, and it carries the Snow that the currentWeather hook
  // returned.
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
  // The values sit at the edges of float: 16777217 has no float of its own and becomes 16777216,
  // and the last is the largest finite float, where rounding up in the text would make stof throw.
  for (float v : {0.1f, -3.3333333f, 1e-7f, 123456.78f, 16777217.0f, -0.0f, 3.4028235e38f}) {
    std::string s = FormatFloat(v);
    EXPECT_EQ(std::stof(s), v) << s;
    // A decimal comma would split the number in two inside the JSON.
    EXPECT_EQ(s.find(','), std::string::npos);
  }
}

TEST_F(SavedStateTest, ReadingToleratesShortListsMissingMembersAndRejectsJunk) {
  struct Case {
    std::string text;
    bool readable;
    size_t entries;
  };
  // Keys and values are paired up to the end of the shorter list: three keys with two values give
  // 2 entries, one key with three values gives 1. A repeated key ends up as one entry. Wrong types
  // in the key list, or text that is no JSON object, give no state at all.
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
  // 1e300 is beyond float, so only z falls back to its default 0 while x and y stay as read.
  EXPECT_EQ(huge->positions.Find("b")->position, (engine::Vec3{1, 2, 0}));
  auto again = GameState::FromJson(huge->ToJson());
  EXPECT_EQ(again->positions.Find("b")->position, huge->positions.Find("b")->position);
  // The flag came as a string and the level was absent, so both keep their defaults instead of
  // making the file unreadable.
  EXPECT_FALSE(a->isFinale);
  EXPECT_EQ(a->level, "Default");
}

// A damaged or hostile file: what would put an object outside the world is left out, and a file
// larger or longer than any level's is refused whole.
TEST_F(SavedStateTest, EntriesOutsideTheWorldAreLeftOutAndHugeFilesAreRefused) {
  // Builds one key and its value as JSON text. The numbers are pasted in as written, so a case can
  // hold 1e30 or 3.4e38 without passing through a float first. The default rotation is the
  // identity.
  auto entry = [](const std::string& name, const std::string& position, const std::string& rotation = "0,0,0,1") {
    std::string x, y, z, rx, ry, rz, rw;
    std::stringstream p(position), r(rotation);
    std::getline(p, x, ','), std::getline(p, y, ','), std::getline(p, z, ',');
    std::getline(r, rx, ','), std::getline(r, ry, ','), std::getline(r, rz, ','), std::getline(r, rw, ',');
    return std::make_pair("\"" + name + "\"", R"({"position":{"x":)" + x + R"(,"y":)" + y + R"(,"z":)" + z +
                                                  R"(},"rotation":{"x":)" + rx + R"(,"y":)" + ry + R"(,"z":)" + rz +
                                                  R"(,"w":)" + rw + "}}");
  };
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> entries;
    std::vector<std::string> kept;
  };
  // These numbers all fit in a float, so it is their size as a place or a rotation that counts:
  // 99999 sideways and 999 up are kept, 5000 down is not. An all-zero rotation stays, one with
  // 5926 in it takes its whole entry out.
  const Case cases[] = {
      {"a camera far away", {entry("Main Camera", "1e30,1.7,-10"), entry("Lion", "3,-1,0")}, {"Lion"}},
      {"a lion at the float limit", {entry("Lion", "3.4e38,0,0"), entry("Boat", "2.5,-1.5,0")}, {"Boat"}},
      {"a boat beyond reach", {entry("Boat", "1e20,-1.5,0"), entry("Zebra", "-4,-1,0")}, {"Zebra"}},
      {"deep under the sea", {entry("Hippo", "0,-5000,0")}, {}},
      {"a wild rotation", {entry("Giraffe", "1,1,0", "0,5926,0,0"), entry("Rhino", "1,1,0", "0,0,0,0")}, {"Rhino"}},
      {"far but reachable", {entry("Elephant", "99999,-1,0"), entry("Crocodile", "-99999,999,0")},
       {"Elephant", "Crocodile"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string keys, values;
    for (const auto& [k, v] : c.entries) {
      keys += (keys.empty() ? "" : ",") + k;
      values += (values.empty() ? "" : ",") + v;
    }
    // Starts at a value no count can have, so the check also shows that FromJson writes 0 when
    // nothing is left out.
    int refused = -1;
    auto state = GameState::FromJson("{\"_keys\":[" + keys + "],\"_values\":[" + values + "]}", nullptr, &refused);
    ASSERT_TRUE(state);
    EXPECT_EQ(refused, static_cast<int>(c.entries.size() - c.kept.size()));
    ASSERT_EQ(state->positions.size(), c.kept.size());
    // The entries that remain keep the order of the file.
    for (size_t i = 0; i < c.kept.size(); ++i) EXPECT_EQ(state->positions.entries()[i].first, c.kept[i]);
  }

  // 200,000 entries, or more bytes than any snapshot: the whole file is refused, quickly and briefly.
  std::string keys, values;
  for (int i = 0; i < 200000; ++i) {
    keys += (i ? ",\"a" : "\"a") + std::to_string(i) + "\"";
    values += i ? ",{}" : "{}";
  }
  const std::string many = "{\"_keys\":[" + keys + "],\"_values\":[" + values + "]}";
  std::string why;
  EXPECT_FALSE(GameState::FromJson(many, &why));
  // This text breaks both limits, and the reason given is the size, not the number of entries.
  EXPECT_EQ(why, "larger than any level's snapshot");
  std::string thousand;
  // The limit counts the keys as listed: these 1001 are all the same and have no values, so
  // pairing them would give no entry at all.
  for (int i = 0; i < 1001; ++i) thousand += i ? ",\"k\"" : "\"k\"";
  EXPECT_FALSE(GameState::FromJson("{\"_keys\":[" + thousand + "],\"_values\":[]}", &why));
  EXPECT_EQ(why, "more entries than any level has");

  ASSERT_TRUE(engine::DataFolder::WriteFile("many.json", many));
  // The capture has to exist before the read, so that what the refusal logs ends up in it.
  engine::LogCapture log;
  EXPECT_EQ(GameStateManager::ReadGameStateAtPath((engine::DataFolder::Root() / "many.json").string()), nullptr);
  EXPECT_LT(log.Text().size(), 400u) << "the file is not copied into the log";
}

TEST_F(SavedStateTest, FileNamesUseTheTwelveHourClock) {
  std::tm t{};
  // std::tm counts months from 0 and years from 1900, so 11 and 123 are December 2023. Hour 21 is
  // written as 09, and the date as day, month, year.
  t.tm_hour = 21, t.tm_min = 41, t.tm_sec = 7, t.tm_mday = 24, t.tm_mon = 11, t.tm_year = 123;
  EXPECT_EQ(GameStateManager::GameStateFileNameAt("picture3Key", t), "picture3Key_09-41-07_24-12-23.json");
  std::tm morning = t;
  morning.tm_hour = 9;
  EXPECT_EQ(GameStateManager::GameStateFileNameAt("picture3Key", morning),
            GameStateManager::GameStateFileNameAt("picture3Key", t))
      << "twelve hours apart on the same day: the same name";
  // Midnight is hour 12 on this clock, not 00.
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
  // No object has this name, so the entry has to be passed over without disturbing the others.
  state->positions.Set("Nobody", lion);
  // Set before the objects are created, since they take their place from it soon after they start.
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
  // The hook runs once for each object put back, so the two Lions give two calls. Zebra has no
  // entry and stays where it was.
  EXPECT_EQ(removedFromIsland, (std::vector<std::string>{"Lion", "Lion"}));
  EXPECT_EQ(restoredWeather, WeatherStatus::Hail);
}

TEST_F(SavedStateTest, ARestoredWeatherThatNamesNoWeatherLeavesTheDesignedOne) {
  auto state = GameState::FromJson(R"({"_keys":["Commands"],"_values":[{"weatherStatus":7}]})");
  ASSERT_TRUE(state);
  // The manager shares ownership of its state, so the parsed value is copied into a shared
  // pointer.
  GameStateManager::Instance().currentGameState = std::make_shared<GameState>(*state);
  world().CreateObject("Commands")->AddComponent<LoadableNonPositionalObject>();
  Frames(3);
  // Still empty means that setWeather was never called with the 7.
  EXPECT_FALSE(restoredWeather);
}

TEST_F(SavedStateTest, MissingBrokenOrOutsidePathsLeaveNoState) {
  auto& manager = GameStateManager::Instance();
  auto broken = engine::DataFolder::Root() / "broken.json";
  ASSERT_TRUE(engine::DataFolder::WriteFile(broken, "{\"_keys\": [tru"));
  // In turn: an empty path, a file that is absent, one that is cut off in the middle, an absolute
  // path outside the data folder, and one that starts in the folder but climbs out of it.
  for (std::string path : {std::string(""), (engine::DataFolder::Root() / "none.json").string(), broken.string(),
                           std::string("/etc/passwd"), (engine::DataFolder::Root() / "../x.json").string()}) {
    // A state is armed before each load, so the check proves that a failed load clears the old
    // one. Otherwise the next level would be restored from a scene nobody chose.
    manager.currentGameState = std::make_shared<GameState>();
    manager.LoadGameStateAtPath(path);
    EXPECT_FALSE(manager.currentGameState) << path;
  }
}

}  // namespace
