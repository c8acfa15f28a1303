// The frame-time record: what a frame keeps (its time, its scene, the pictures still being written),
// the shots a scenario marks, the cap, and the file the desktop writes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/frontend/frame_times.h"
#include "engine/frontend/scenario.h"
#include "engine/image/image_saver.h"
#include "support/world_fixture.h"

using namespace engine;

namespace {

class FrameTimesTest : public testing_support::WorldTest {
 protected:
  void TearDown() override {
    FrameTimes::Reset();
    WorldTest::TearDown();
  }
  // Frames as a frontend runs them.
  static void TimedFrames(int n) {
    for (int i = 0; i < n; ++i) {
      FrameTimes::Scope timed;
      Frames(1);
    }
  }
  static std::string SceneOf(int frame) {
    return FrameTimes::scenes()[static_cast<size_t>(FrameTimes::frames()[static_cast<size_t>(frame)].scene)];
  }
};

TEST_F(FrameTimesTest, NothingIsKeptUntilStarted) {
  FrameTimes::Mark("before");
  TimedFrames(3);
  EXPECT_TRUE(FrameTimes::frames().empty());
  EXPECT_TRUE(FrameTimes::marks().empty());
  FrameTimes::Start();
  TimedFrames(2);
  EXPECT_EQ(FrameTimes::frames().size(), 2u);
  FrameTimes::Start();  // starts over
  EXPECT_TRUE(FrameTimes::frames().empty());
}

// A scene loaded by a frame is drawn from the next one on; the shots mark the frames they are taken
// after; a frame inside a frame is the outer one.
TEST_F(FrameTimesTest, EachFrameKeepsItsTimeAndSceneAndAScenarioMarksItsShots) {
  ASSERT_TRUE(world().LoadSceneNow("A"));
  std::string err;
  auto scenario = Scenario::Parse(nlohmann::json::parse(R"([
      {"wait": 3}, {"shot": "third"}, {"load": "B"}, {"wait": 2}, {"shot": "in_b"}, {"wait": 1}])"), err);
  ASSERT_TRUE(scenario) << err;
  ScenarioPlayer player(std::move(*scenario));
  player.SkipShotFiles();
  FrameTimes::Start();
  const double before = FrameTimes::NowMs();
  {
    FrameTimes::Scope outer;
    FrameTimes::Scope inner;
    Frames(1);
  }
  const int played = player.Run();
  ASSERT_EQ(FrameTimes::frames().size(), static_cast<size_t>(1 + played));
  ASSERT_EQ(played, 6);
  double last = before;
  for (const FrameTime& f : FrameTimes::frames()) {
    EXPECT_GE(f.startMs, last);
    EXPECT_GE(f.ms, 0);
    last = f.startMs + f.ms;
  }
  EXPECT_LE(last, FrameTimes::NowMs());
  // The first frame, then the player's: three waited, the shot and the load before the fourth,
  // which still draws "A" and loads "B" at its end.
  for (int i : {0, 1, 2, 3, 4}) EXPECT_EQ(SceneOf(i), "A") << i;
  for (int i : {5, 6}) EXPECT_EQ(SceneOf(i), "B") << i;
  ASSERT_EQ(FrameTimes::marks().size(), 2u);
  EXPECT_EQ(FrameTimes::marks()[0].name, "third");
  EXPECT_EQ(FrameTimes::marks()[0].frame, 4);
  EXPECT_EQ(FrameTimes::marks()[1].name, "in_b");
  EXPECT_EQ(FrameTimes::marks()[1].frame, 6);
}

// The frames in which a picture is still being written say so: the page and the bench find the
// frames of a save by it.
TEST_F(FrameTimesTest, AFrameEndingWithAPictureStillBeingWrittenCountsIt) {
  FrameTimes::Start();
  std::atomic<bool> release{false};
  bool delivered = false;
  {
    FrameTimes::Scope timed;
    ImageSaver::Run(
        [&release] {
          while (!release) std::this_thread::yield();
          return true;
        },
        [&delivered](bool) { delivered = true; });
    Frames(1);
  }
  release = true;
  ImageSaver::WaitIdle();
  TimedFrames(2);
  EXPECT_TRUE(delivered);
  ASSERT_EQ(FrameTimes::frames().size(), 3u);
  // Where the host has no threads the work is done when it is asked for: nothing is left then.
  EXPECT_EQ(FrameTimes::frames()[0].savesPending, 1);
  EXPECT_EQ(FrameTimes::frames()[1].savesPending, 0);
  EXPECT_EQ(FrameTimes::frames()[2].savesPending, 0);
}

TEST_F(FrameTimesTest, AFullRecordCountsTheFramesItNoLongerKeeps) {
  FrameTimes::Start();
  LogCapture log;
  for (size_t i = 0; i < FrameTimes::kMaxFrames + 5; ++i) FrameTimes::Scope timed;
  FrameTimes::Mark("late");
  EXPECT_EQ(FrameTimes::frames().size(), FrameTimes::kMaxFrames);
  EXPECT_EQ(FrameTimes::dropped(), 5);
  EXPECT_TRUE(FrameTimes::marks().empty());
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(FrameTimesTest, TheFileHoldsEveryFrameAndMarkAndAFolderThatCannotBeWrittenIsLogged) {
  ASSERT_TRUE(world().LoadSceneNow("A"));
  FrameTimes::Start();
  TimedFrames(2);
  FrameTimes::Mark("here");
  TimedFrames(1);
  const auto dir = std::filesystem::temp_directory_path() / ("zoravel-frame-times-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(FrameTimes::Write(dir / "times.json"));
  std::ifstream in(dir / "times.json");
  const auto j = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(j.is_object());
  ASSERT_EQ(j["frames"].size(), 3u);
  EXPECT_EQ(j["frames"][2]["scene"], "A");
  EXPECT_DOUBLE_EQ(j["frames"][1]["ms"].get<double>(), FrameTimes::frames()[1].ms);
  EXPECT_DOUBLE_EQ(j["frames"][1]["start"].get<double>(), FrameTimes::frames()[1].startMs);
  EXPECT_EQ(j["marks"], nlohmann::json::parse(R"([{"frame": 2, "name": "here"}])"));

  std::filesystem::create_directories(dir / "a_folder");
  LogCapture log;
  EXPECT_FALSE(FrameTimes::Write(dir / "a_folder"));
  EXPECT_TRUE(log.Contains("frame times: cannot write")) << log.Text();
  std::filesystem::remove_all(dir);
}

}  // namespace
