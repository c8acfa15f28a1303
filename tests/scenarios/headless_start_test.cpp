// The real program, started headless as a player's machine would start it.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include <nlohmann/json.hpp>

namespace {

struct GameRun {
  std::string output;
  int status = -1;
};

GameRun RunGame(const std::string& args) {
  auto data = std::filesystem::temp_directory_path() / ("zoravel-cli-" + std::to_string(::getpid()));
  std::string cmd = ZORAVEL_BINARY " --headless --data-dir " + data.string() + " " + args + " 2>&1";
  GameRun r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 512> buf{};
  while (fgets(buf.data(), buf.size(), p)) r.output += buf.data();
  r.status = pclose(p);
  std::error_code ec;
  std::filesystem::remove_all(data, ec);
  return r;
}

TEST(HeadlessStart, BootThenMainMenuAfterSixFrames) {
  GameRun r = RunGame("--frames 30");
  EXPECT_EQ(r.status, 0) << r.output;
  size_t boot = r.output.find("scene \"Boot\" loaded at frame 0 (t = 0 s)");
  size_t menu = r.output.find("scene \"MainMenu\" loaded at frame 6 (t = 0.1 s)");
  EXPECT_NE(boot, std::string::npos) << r.output;
  EXPECT_NE(menu, std::string::npos) << r.output;
  EXPECT_LT(boot, menu);
  EXPECT_EQ(r.output.find("[error]"), std::string::npos) << r.output;
}

std::string FileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A headless run draws its random numbers from the same fixed seed every time, so it repeats
// exactly: the parental gate asks the same question in two runs (a played game seeds from the
// system instead).
TEST(HeadlessStart, RunsFromTheFixedSeedAndRepeatTheGatesQuestion) {
  const auto out = std::filesystem::temp_directory_path() / ("zoravel-seed-" + std::to_string(::getpid()));
  std::string shots[2];
  for (int run = 0; run < 2; ++run) {
    const auto dir = out / std::to_string(run);
    GameRun r = RunGame("--scene Gallery --scenario " ZORAVEL_TEST_FIXTURES "/../scenarios/gallery_gate.json --out " +
                        dir.string());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("random numbers from the fixed seed 20261223"), std::string::npos) << r.output;
    shots[run] = FileBytes(dir / "gate.png");
    EXPECT_FALSE(shots[run].empty()) << r.output;
  }
  EXPECT_EQ(shots[0], shots[1]) << "the same gate, question and all";
  std::error_code ec;
  std::filesystem::remove_all(out, ec);
}

// --frame-times writes every frame's time and the scene it drew at the end of the run: the boot
// scene's frames up to frame 6, at whose end the menu is loaded, then the menu's. A file that cannot be written is logged and the run
// still ends well.
TEST(HeadlessStart, FrameTimesAreWrittenForEveryFrameWithItsScene) {
  const auto dir = std::filesystem::temp_directory_path() / ("zoravel-times-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  GameRun r = RunGame("--frames 12 --frame-times " + (dir / "times.json").string());
  EXPECT_EQ(r.status, 0) << r.output;
  const auto j = nlohmann::json::parse(FileBytes(dir / "times.json"), nullptr, false);
  ASSERT_TRUE(j.is_object()) << r.output;
  ASSERT_EQ(j["frames"].size(), 12u);
  double last = 0;
  for (size_t i = 0; i < 12; ++i) {
    const auto& f = j["frames"][i];
    EXPECT_EQ(f["scene"].get<std::string>(), i <= 6 ? "Boot" : "MainMenu") << i;
    EXPECT_GE(f["start"].get<double>(), last) << i;
    EXPECT_GE(f["ms"].get<double>(), 0) << i;
    last = f["start"].get<double>() + f["ms"].get<double>();
  }
  EXPECT_EQ(j["dropped"], 0);

  GameRun toFolder = RunGame("--frames 2 --frame-times " + dir.string());
  EXPECT_EQ(toFolder.status, 0) << toFolder.output;
  EXPECT_NE(toFolder.output.find("frame times: cannot write"), std::string::npos) << toFolder.output;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

TEST(HeadlessStart, BadOptionsAreRefusedWithUsage) {
  for (const char* bad : {"--frames", "--frames many", "--size 12", "--frame-times", "--no-such-option"}) {
    GameRun r = RunGame(bad);
    EXPECT_NE(r.status, 0) << bad;
    EXPECT_NE(r.output.find("usage:"), std::string::npos) << bad << ": " << r.output;
  }
}

}  // namespace
