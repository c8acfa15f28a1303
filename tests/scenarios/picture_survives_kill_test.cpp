// A picture the child saved survives the game being killed right after it was stored: the real
// program takes a picture in Savana and presses OK, and is killed the moment its slot is filled.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/image/codecs.h"
#include "engine/storage/key_value_store.h"

namespace {

TEST(PictureSurvivesKill, PictureStateAndSlotEntriesAreAllThere) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("zoravel-kill-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  const fs::path scenario = dir / "shot.json";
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
    _exit(127);
  }
  const fs::path store = dir / "data" / "preferences.sqlite";
  bool stored = false;
  for (int i = 0; i < 3000 && !stored; ++i) {  // at most a minute
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!fs::exists(store)) continue;
    engine::KeyValueStore peek(store);
    stored = !peek.GetString("picture0KeyGameState").empty();
  }
  kill(child, SIGKILL);  // no goodbye: whatever is not on disk now is lost
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(stored) << "the slot was never filled";

  engine::KeyValueStore after(store);
  const std::string picture = after.GetString("picture0Key");
  const std::string state = after.GetString("picture0KeyGameState");
  ASSERT_FALSE(picture.empty());
  ASSERT_FALSE(state.empty());
  std::ifstream jpeg(dir / "data" / picture, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(jpeg)), std::istreambuf_iterator<char>());
  auto image = engine::DecodeImage(bytes);
  ASSERT_TRUE(image.has_value()) << "the picture decodes";
  EXPECT_EQ(image->width, 1280);
  std::ifstream json(dir / "data" / state);
  auto parsed = nlohmann::json::parse(json, nullptr, false);
  ASSERT_FALSE(parsed.is_discarded()) << "the saved scene parses";
  EXPECT_EQ(parsed["_keys"].back(), "META");
  EXPECT_EQ(parsed["_values"].back()["level"], "Savana");
  fs::remove_all(dir);
}

}  // namespace
