// A picture the child saved survives the game being killed: the real program takes pictures in
// Savana and presses OK, and is killed the moment a slot is filled, or at random moments around the
// saves over many trials (ZORAVEL_KILL_TRIALS, default 24; ZORAVEL_KILL_SEED), each followed by a
// short restart on the same data folder.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/image/codecs.h"
#include "engine/storage/key_value_store.h"
#include "game/pictures/game_state.h"
#include "game/pictures/picture_recovery.h"
#include "game/pictures/storage_keys.h"

namespace {

// Only the disk is judged: the test polls the store from outside, kills the game once slot 0 has
// its scene entry, then opens the store and both files afresh.
TEST(PictureSurvivesKill, PictureStateAndSlotEntriesAreAllThere) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("zoravel-kill-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  const fs::path scenario = dir / "shot.json";
  // The finger presses the camera button, then OK. The run's frame limit is so high that the game
  // is still running when the kill comes, instead of having quit in good order.
  std::ofstream(scenario) << R"([{"wait": 60},
    {"down": 3, "at": [1215, 655]}, {"wait": 2}, {"up": 3}, {"wait": 80},
    {"down": 3, "at": [790, 70]}, {"wait": 2}, {"up": 3}])";
  const std::string data = (dir / "data").string();
  const std::string scen = scenario.string();
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const std::string log = (dir / "log.txt").string();
    FILE* out = std::freopen(log.c_str(), "w", stderr);
    (void)out;
    execl(ZORAVEL_BINARY, ZORAVEL_BINARY, "--headless", "--scene", "Savana", "--data-dir", data.c_str(), "--scenario",
          scen.c_str(), "--frames", "1000000", static_cast<char*>(nullptr));
    // Reached only if execl fails. _exit ends the forked child at once, so it does not go on as a
    // second copy of the test runner.
    _exit(127);
  }
  const fs::path store = dir / "data" / "preferences.sqlite";
  bool stored = false;
  for (int i = 0; i < 3000 && !stored; ++i) {  // at most a minute
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!fs::exists(store)) continue;
    // Opened anew each round and closed again at its end, so the test holds no store of its own
    // open when the kill comes.
    engine::KeyValueStore peek(store);
    // Only the scene entry is waited for. That the picture's entry is filled by then as well is
    // checked after the kill.
    stored = !peek.GetString("picture0KeyGameState").empty();
  }
  kill(child, SIGKILL);  // no goodbye: whatever is not on disk now is lost
  int status = 0;
  // Waiting comes before the assertion, so even a run that never filled the slot leaves no game
  // behind, and nothing is still writing when the files are read.
  waitpid(child, &status, 0);
  ASSERT_TRUE(stored) << "the slot was never filled";

  engine::KeyValueStore after(store);
  const std::string picture = after.GetString("picture0Key");
  const std::string state = after.GetString("picture0KeyGameState");
  ASSERT_FALSE(picture.empty());
  ASSERT_FALSE(state.empty());
  std::ifstream jpeg(dir / "data" / picture, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(jpeg)), std::istreambuf_iterator<char>());
  auto image = engine::DecodeImage(bytes);
  ASSERT_TRUE(image.has_value()) << "the picture decodes";
  EXPECT_EQ(image->width, 1280);
  std::ifstream json(dir / "data" / state);
  // With exceptions off, a scene file cut short gives a discarded value, which the next line
  // reports as a failure.
  auto parsed = nlohmann::json::parse(json, nullptr, false);
  ASSERT_FALSE(parsed.is_discarded()) << "the saved scene parses";
  // Keys and values are two lists matched by position, so the last value belongs to the last key,
  // META.
  EXPECT_EQ(parsed["_keys"].back(), "META");
  EXPECT_EQ(parsed["_values"].back()["level"], "Savana");
  // A failed ASSERT returns before this line and leaves the folder to look at; a failed EXPECT
  // does not.
  fs::remove_all(dir);
}

namespace fs = std::filesystem;

// The program with these arguments, its output into `log`.
pid_t Launch(const std::vector<std::string>& args, const fs::path& log) {
  // execv wants a null-ended array of non-const pointers. They point into args, which outlives the
  // call.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(ZORAVEL_BINARY));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t child = fork();
  if (child == 0) {
    // Output and errors share one open file, so they follow each other in the log without
    // overwriting. If it cannot be opened, the game keeps the test's own output.
    int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
    }
    execv(ZORAVEL_BINARY, argv.data());
    _exit(127);
  }
  // The parent gets the child's id, or -1 when fork failed, so callers check for more than 0. They
  // must also wait for the child.
  return child;
}

// A file that is not there reads as empty text, so a log can be polled before the game has made
// it.
std::string Text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A decoder may accept a picture cut short, so the JPEG end marker FF D9 is asked for first: a
// file lacking just its last byte fails here. The size check keeps the index from wrapping on an
// empty file, and the casts matter where char is signed.
bool WholeJpeg(const fs::path& p) {
  const std::string bytes = Text(p);
  if (bytes.size() < 4 || static_cast<uint8_t>(bytes[bytes.size() - 2]) != 0xFF ||
      static_cast<uint8_t>(bytes.back()) != 0xD9)
    return false;
  return engine::DecodeImage(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
      .has_value();
}

bool StateReads(const fs::path& p) {
  auto state = zoravel::GameState::FromJson(Text(p));
  return state && state->positions.Find(zoravel::GameState::kMetaKey);
}

// What the store lists: picture -> its saved scene, both relative to the data folder.
std::map<std::string, std::string> Listed(const fs::path& store) {
  std::map<std::string, std::string> out;
  // Before the first trial's game has run there is no store, and the answer is an empty list.
  if (!fs::exists(store)) return out;
  engine::KeyValueStore kv(store);
  for (const auto& key : zoravel::StorageKeys::keys()) {
    const std::string picture = kv.GetString(key);
    // An empty picture entry means a free slot. A picture without a scene entry is still listed,
    // with an empty scene name, which the checks after the restart reject.
    if (!picture.empty()) out[picture] = kv.GetString(key + "GameState");
  }
  return out;
}

// Unset and empty both give the fallback; text that is not a number reads as 0.
int EnvOr(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

// Every trial launches, kills, restarts and compares on the same data folder, so each one starts
// from what the earlier ones left.
TEST(PictureSurvivesKill, RandomKillsAroundSavesLoseNoWholePictureAndLeaveNoLitter) {
  const int trials = EnvOr("ZORAVEL_KILL_TRIALS", 24);
  const unsigned seed = static_cast<unsigned>(EnvOr("ZORAVEL_KILL_SEED", 20261224));
  std::mt19937 random(seed);
  const fs::path dir = fs::temp_directory_path() / ("zoravel-kills-" + std::to_string(::getpid()));
  const fs::path data = dir / "data";
  const fs::path store = data / "preferences.sqlite";
  fs::remove_all(dir);
  fs::create_directories(data);
  // A grown-up's own files in the folder stay as they are.
  const std::map<std::string, std::string> theirs = {{"notes.txt", "shopping"}, {"Zoravel_holiday.jpg", "beach"}};
  // Written once, before the first trial, so they have to outlast every kill, restart and rebuild.
  for (const auto& [name, text] : theirs) std::ofstream(data / name) << text;
  // Three pictures in a row, each saved while the one before may still be on its way.
  const fs::path scenario = dir / "shots.json";
  {
    std::ofstream out(scenario);
    out << R"([{"wait": 5})";
    for (int i = 0; i < 3; ++i)
      out << R"(, {"message": "OnCameraButtonDidPress", "object": "Game Main Canvas"}, {"wait": 2},)"
          << R"( {"message": "OkDidPress", "object": "PictureMakerManager"}, {"wait": 3})";
    out << "]";
  }
  // The game's log line for an OK press. Its first appearance starts the random delay, and its
  // count gives the presses made before the kill.
  const std::string ok = "message \"OkDidPress\"";
  std::uniform_int_distribution<int> delayUs(0, 150000);  // the three saves take about this long

  int kills = 0, pressed = 0, wholeAtKill = 0, foundAgain = 0, listedLost = 0, wholeLost = 0, litter = 0,
      freshStores = 0, savedPictures = 0;
  for (int trial = 0; trial < trials; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial) + " of seed " + std::to_string(seed));
    // Room for the trial's pictures: the oldest ones are deleted as the gallery deletes them.
    if (auto listed = Listed(store); listed.size() > 6) {
      engine::KeyValueStore kv(store);
      // With seven or more listed, every slot is emptied; with six, none is.
      for (const auto& key : zoravel::StorageKeys::keys()) {
        for (const std::string& entry : {key, key + "GameState"}) {
          // An empty entry is skipped because joining it to the path would name the data folder
          // itself.
          if (!kv.GetString(entry).empty()) fs::remove(data / kv.GetString(entry));
          kv.SetString(entry, "");
        }
      }
    }
    // Taken after the clearing, so only pictures new in this trial count as saved.
    const auto before = Listed(store);

    // The child empties the log only once it runs, so an old OK line could otherwise end the wait
    // below too early.
    fs::remove(dir / "run.log");  // never the last trial's words
    const pid_t game = Launch({"--headless", "--size", "640x360", "--scene", "Savana", "--data-dir", data.string(),
                               "--scenario", scenario.string(), "--frames", "30"},
                              dir / "run.log");
    ASSERT_GT(game, 0);
    bool sawOk = false;
    for (int i = 0; i < 60000 && !sawOk; ++i) {  // at most a minute
      sawOk = Text(dir / "run.log").find(ok) != std::string::npos;
      if (!sawOk) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(sawOk) << Text(dir / "run.log");
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    kill(game, SIGKILL);
    int status = 0;
    waitpid(game, &status, 0);
    // A game that played its 30 frames and quit before the signal exited normally, so kills can be
    // fewer than trials.
    if (WIFSIGNALED(status)) ++kills;
    pressed += Count(Text(dir / "run.log"), ok);

    // What the kill left: the pictures that were whole, and what the store listed.
    std::set<std::string> whole;
    // Whole pictures are gathered whether or not the store lists them: one written just before its
    // entry was stored must come back too.
    for (const auto& e : fs::directory_iterator(data)) {
      const std::string name = e.path().filename().string();
      if (zoravel::PictureRecovery::IsPictureName(name) && WholeJpeg(e.path())) whole.insert(name);
    }
    wholeAtKill += static_cast<int>(whole.size());
    auto atKill = Listed(store);

    // The ASSERTs in here leave only the lambda: the failure is recorded, but the trial goes on to
    // its checks.
    auto restart = [&] {
      const pid_t again = Launch({"--headless", "--frames", "1", "--data-dir", data.string()}, dir / "restart.log");
      ASSERT_GT(again, 0);
      waitpid(again, &status, 0);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Text(dir / "restart.log");
    };
    restart();
    // Trials 5, 11, 17 and 23 of the default 24. What the first restart listed is added to atKill,
    // so the rebuilt gallery must show those pictures too, with the same scenes.
    if (trial % 6 == 5) {
      // Then the store is found damaged at a start: the gallery is rebuilt from the folder, each
      // picture with its own saved scene.
      for (const auto& [picture, state] : Listed(store)) atKill[picture] = state;
      std::ofstream(store, std::ios::binary | std::ios::trunc) << "this is not a store";
      ++freshStores;
      restart();
    }

    const auto after = Listed(store);
    for (const auto& [picture, state] : atKill) {
      auto it = after.find(picture);
      if (it == after.end() || it->second != state) {
        ++listedLost;
        ADD_FAILURE() << picture << " was listed with " << state << " and is not any more";
      }
    }
    for (const auto& name : whole) {
      if (!after.count(name)) {
        ++wholeLost;
        ADD_FAILURE() << name << " was whole on disk and is not back\n" << Text(dir / "restart.log");
      }
    }
    for (const auto& [picture, state] : after) {
      EXPECT_TRUE(WholeJpeg(data / picture)) << picture;
      EXPECT_TRUE(!state.empty() && StateReads(data / state)) << picture << " with " << state;
      // In a damaged-store trial, pictures put back by the first restart are already in atKill and
      // are not counted here.
      if (!atKill.count(picture)) ++foundAgain;
      if (!before.count(picture)) ++savedPictures;
    }
    for (const auto& e : fs::directory_iterator(data)) {
      const std::string name = e.path().filename().string();
      // Matching by prefix also keeps the files SQLite puts beside its database, such as its
      // journal.
      bool kept = name.rfind("preferences.sqlite", 0) == 0 || theirs.count(name) || after.count(name);
      for (const auto& [picture, state] : after) kept = kept || state == name;
      if (!kept) {
        ++litter;
        ADD_FAILURE() << "left in the data folder: " << name;
      }
    }
    for (const auto& [name, text] : theirs) EXPECT_EQ(Text(data / name), text) << name;
  }
  const std::string figures =
      std::to_string(trials) + " trials, " + std::to_string(kills) + " kills, " + std::to_string(pressed) +
      " OK presses, " + std::to_string(savedPictures) + " pictures in the gallery after the restarts (" +
      std::to_string(foundAgain) + " of them put back by the start-up step, " + std::to_string(freshStores) +
      " more restarts on a damaged store); " + std::to_string(wholeAtKill) + " whole pictures on disk at the kills, " +
      std::to_string(wholeLost) + " of them not back; " + std::to_string(listedLost) + " listed pictures lost; " +
      std::to_string(litter) + " files of litter after the restarts";
  std::cout << "kill figures: " << figures << "\n";
  ::testing::Test::RecordProperty("kill_figures", figures);
  // After any failure the folder stays, with the store, the pictures and the last trial's logs.
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
