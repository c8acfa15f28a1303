// A scenario for a window: named by the browser page's address (only files of the packed content),
// or by --scenario. One that cannot be found or read is logged, and the game plays as usual.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/frontend/frame_times.h"
#include "engine/frontend/launch.h"
#include "engine/frontend/page_address.h"
#include "engine/frontend/scenario.h"
#include "engine/render/screenshot.h"
#include "support/world_fixture.h"

using namespace engine;

namespace {

// Checks the two stages that give a window a scenario to play: ApplyPageAddress turns a page's
// query into LaunchOptions, and WindowScenario turns the options into a player, or nullptr when
// there is nothing it can play. A path from the page has to stay below "assets/"; otherwise the
// scenario is left empty and an error is logged. The caller drives a player frame by frame, with
// BeforeFrame, the frame itself and AfterFrame, until done() is true. The frame times and the PNG
// writer are static state shared between tests.
TEST(PageAddress, TakesAScenarioOfThePackedContentAndTheFrameTimes) {
  struct Case {
    const char* query;
    const char* scenario;  // below the content root; "" for none
    bool timeFrames;
  };
  const Case cases[] = {
      {"?scenario=assets/scenarios/herd.json", "scenarios/herd.json", false},
      {"scenario=assets%2Fscenarios%2Fherd.json&frame-times", "scenarios/herd.json", true},
      {"?lang=fr&frame-times=1&scenario=assets/scenarios/my+herd.json", "scenarios/my herd.json", true},
      {"?frame-times", "", true},
      {"", "", false},
      {"?", "", false},
      {"?other=assets/scenarios/herd.json", "", false},
  };
  for (const Case& c : cases) {
    LaunchOptions o;
    LogCapture log;
    ApplyPageAddress(c.query, o);
    EXPECT_EQ(o.scenario, *c.scenario ? Assets::Path(c.scenario).string() : "") << c.query;
    EXPECT_EQ(o.timeFrames, c.timeFrames) << c.query;
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << c.query << ": " << log.Text();
  }
}

TEST(PageAddress, AScenarioOutsideThePackedContentIsLoggedAndNotPlayed) {
  // The refused forms are a missing or empty value, a path not below assets/, a step up by "..",
  // an empty path part, a broken escape, a zero character, a folder and a backslash. "..%2F" shows
  // that the path must be judged after its escapes are decoded. In the last query a bad second
  // scenario also discards the good first one, with a single error.
  for (const char* query : {"?scenario=", "?scenario", "?scenario=scenarios/herd.json", "?scenario=/etc/passwd",
                            "?scenario=assets/../secret.json", "?scenario=assets/scenarios/..%2F..%2Fsecret.json",
                            "?scenario=assets/scenarios//herd.json", "?scenario=assets/scenarios/herd.json%2",
                            "?scenario=assets/scenarios/herd%zz.json", "?scenario=assets/herd%00.json",
                            "?scenario=assets/", "?scenario=assets/scenarios/", "?scenario=assets\\..\\x.json",
                            "?scenario=assets/scenarios/herd.json&scenario=../x.json"}) {
    LaunchOptions o;
    LogCapture log;
    ApplyPageAddress(query, o);
    EXPECT_EQ(o.scenario, "") << query;
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << query;
    EXPECT_TRUE(log.Contains("the game starts as usual")) << query << ": " << log.Text();
  }
}

class WindowScenarioTest : public testing_support::WorldTest {
 protected:
  // The process id in the folder's name keeps test processes that run side by side from writing
  // into, or deleting, each other's files.
  WindowScenarioTest() : dir_(std::filesystem::temp_directory_path() / ("zoravel-window-scenario-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(dir_);
  }
  ~WindowScenarioTest() override {
    FrameTimes::Reset();
    std::error_code ec;
    // The form with an error code does not throw on a file it cannot remove; an exception leaving
    // a destructor would end the whole test program.
    std::filesystem::remove_all(dir_, ec);
  }
  std::string File(const std::string& name, const std::string& text) {
    // The unnamed stream closes at the end of this statement, so the text is in the file before
    // the path is handed to a reader.
    std::ofstream(dir_ / name) << text;
    return (dir_ / name).string();
  }
  std::filesystem::path dir_;
};

TEST_F(WindowScenarioTest, AScenarioThatCannotBeReadIsLoggedAndNothingIsPlayed) {
  for (const std::string& file : {(dir_ / "missing.json").string(), File("broken.json", "[{\"wait\": 3}, "),
                                  File("bad_step.json", "[{\"jump\": 1}]"), File("not_a_list.json", "{}")}) {
    LaunchOptions o;
    o.scenario = file;
    LogCapture log;
    EXPECT_EQ(WindowScenario(o), nullptr) << file;
    EXPECT_TRUE(log.Contains("is not played; the game starts as usual")) << file << ": " << log.Text();
  }
  EXPECT_EQ(WindowScenario(LaunchOptions{}), nullptr);
}

// A window without an out folder (the browser's page) marks its shots' frames but writes no files.
TEST_F(WindowScenarioTest, ShotsAreWrittenOnlyWithAnOutFolder) {
  ASSERT_TRUE(world().LoadSceneNow("A"));
  auto writer = std::move(Screenshots::writePng);
  int written = 0;
  Screenshots::writePng = [&written](const std::filesystem::path&) { return ++written > 0; };
  for (const bool withOut : {false, true}) {
    LaunchOptions o;
    o.scenario = File("shots.json", R"([{"wait": 2}, {"shot": "two"}, {"wait": 1}])");
    if (withOut) o.outDir = dir_.string();
    auto player = WindowScenario(o);
    ASSERT_NE(player, nullptr);
    FrameTimes::Start();
    while (!player->done()) {
      player->BeforeFrame();
      {
        FrameTimes::Scope timed;
        Frames(1);
      }
      player->AfterFrame();
    }
    // The counter runs on over both rounds: 0 after the one without a folder, 1 after the one with
    // it. A file written in the first round would show here at once.
    EXPECT_EQ(written, withOut ? 1 : 0);
    ASSERT_EQ(FrameTimes::marks().size(), 1u);
    EXPECT_EQ(FrameTimes::marks()[0].frame, 2);
  }
  Screenshots::writePng = std::move(writer);
}

}  // namespace
