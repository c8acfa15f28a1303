// Scripted plays: parsing, frame timing of finger events, named objects, the headless runner.
#include <gtest/gtest.h>

#include "engine/render/screenshot.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/frontend/scenario.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/render/camera.h"
#include "support/probe.h"
#include "support/world_fixture.h"

using namespace engine;

namespace {

// Feeds JSON scripts of finger, wait, message and screenshot steps to the scenario player and
// checks the outcome, often frame by frame. Make parses a script; Play runs it by calling
// BeforeFrame, stepping the world once and calling AfterFrame, then turns the touches present
// after that frame into one line of text. Other tests drive a player directly, with that same loop
// or through Run. The last two start the built program through the shell and judge its exit
// status, and the second of them its output too.
class ScenarioTest : public testing_support::WorldTest {
 protected:
  static Scenario Make(const char* text) {
    std::string err;
    auto s = Scenario::Parse(nlohmann::json::parse(text), err);
    // An ASSERT cannot be used in a function that returns a value, so a failed parse is recorded
    // here and the test goes on with an empty scenario.
    EXPECT_TRUE(s) << err;
    return s ? *s : Scenario{};
  }
  // One line per frame: "id:phase@x,y" for each touch.
  static std::vector<std::string> Play(const char* text, int extra = 0) {
    ScenarioPlayer player(Make(text));
    std::vector<std::string> frames;
    auto record = [&] {
      std::string line;
      for (const Touch& t : Input::touches()) {
        // The phase's numeric value is the index, so the letters must stay in the enum's order: 0
        // gives B, 2 gives S, 4 gives C.
        const char ph = "BMSEC"[static_cast<int>(t.phase)];
        line += (line.empty() ? "" : " ") + std::to_string(t.fingerId) + ":" + std::string(1, ph) + "@" +
                std::to_string(int(t.position.x)) + "," + std::to_string(int(t.position.y));
      }
      frames.push_back(line);
    };
    while (!player.done()) {
      player.BeforeFrame();
      Frames(1);
      player.AfterFrame();
      record();
    }
    // These frames run without the player, so they show what remains in the touch list once the
    // script is over, such as whether a lifted finger has gone.
    for (int i = 0; i < extra; ++i) {
      Frames(1);
      record();
    }
    return frames;
  }
};

TEST_F(ScenarioTest, BadScenariosAreRefusedWithTheStep) {
  struct Case {
    const char* text;
    const char* fragment;
  };
  // Each text breaks one rule, and the fragment is the part of the message that must name it.
  // Steps are counted from 1: in the third case the wait is valid, so the negative finger is
  // reported as step 2.
  Case cases[] = {
      {R"({"down": 0})", "list of steps"},
      {R"([{"down": 0}])", "step 1"},
      {R"([{"wait": 2}, {"down": -1, "at": [1, 2]}])", "step 2"},
      {R"([{"down": 0, "at": [1]}])", "[x, y]"},
      {R"([{"move": 0, "to": [1, 2]}])", "frames"},
      {R"([{"down": 0, "to": [3, 4], "frames": 2}])", "only a move glides"},
      {R"([{"jump": 0}])", "expected one of"},
      {R"([{"wait": "soon"}])", "frames"},
      {R"([{"shot": "../escape"}])", "plain name"},
      {R"([{"touches": [{"wait": 1}]}])", "touches"},
      {R"([{"up": 0, "at": [1, 2], "extra": true}])", "unexpected key"},
      {R"([{"resume": 1}])", "true"},
      {R"([{"down": 0, "at": [1, 2], "offset": [1, 1]}])", "goes with \"object\""},
      {R"([{"down": 0, "object": "A", "offset": [1, 1], "world": [0, 0]}])", "not both"},
      {R"([{"down": 0, "at": [1, 2], "world": [0, 0]}])", "give one of"},
      {R"([{"move": 0, "world": [0, "up"], "frames": 2}])", "[x, y]"},
      {R"([{"message": "Ping"}])", "goes to an \"object\""},
      {R"([{"message": "", "object": "A"}])", "message name"},
      {R"([{"message": "Ping", "object": "A", "at": [1, 2]}])", "unexpected key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A fresh string for each case, so a message left by an earlier one cannot satisfy the search
    // below.
    std::string err;
    EXPECT_FALSE(Scenario::Parse(nlohmann::json::parse(c.text), err));
    EXPECT_NE(err.find(c.fragment), std::string::npos) << err;
  }
}

TEST_F(ScenarioTest, FingerEventsLandOnTheirFrames) {
  auto frames = Play(R"([
    {"down": 0, "at": [100, 100]},
    {"wait": 2},
    {"move": 0, "at": [110, 100]},
    {"wait": 1},
    {"touches": [{"down": 1, "at": [500, 200]}, {"up": 0}]},
    {"wait": 1},
    {"up": 1}
  ])", 1);
  // The wait of 2 counts from the frame of the down: down in frame 0, still in 1, moved in 2. Both
  // steps inside "touches" land in frame 3, and finger 0 ends where it last was, since its up
  // gives no position. The extra frame is empty.
  std::vector<std::string> expect{
      "0:B@100,100", "0:S@100,100", "0:M@110,100", "0:E@110,100 1:B@500,200", "1:E@500,200", ""};
  EXPECT_EQ(frames, expect);
}

TEST_F(ScenarioTest, GlideTakesItsFramesAndLaterStepsWait) {
  auto frames = Play(R"([
    {"down": 3, "at": [0, 0]},
    {"wait": 1},
    {"move": 3, "to": [30, 0], "frames": 3},
    {"up": 3}
  ])");
  // The glide's first frame already moves a third of the way, 10 of 30 pixels. No wait follows it
  // in the script, yet the up lands one frame after the last glide frame.
  std::vector<std::string> expect{"3:B@0,0", "3:M@10,0", "3:M@20,0", "3:M@30,0", "3:E@30,0"};
  EXPECT_EQ(frames, expect);
}

TEST_F(ScenarioTest, WaitInSecondsRoundsUpToFrames) {
  ScenarioPlayer player(Make(R"([{"wait_s": 0.1}, {"down": 0, "at": [1, 1]}])"));
  EXPECT_EQ(player.Run(), 7);  // 6 frames of waiting, then the frame of the down
}

TEST_F(ScenarioTest, NamedObjectsAreFoundThroughTheMainCamera) {
  Screen::SetSize(1280, 720);
  Object* cam = world().CreateObject("Main Camera");
  cam->tag = "MainCamera";
  cam->transform().SetPosition({0, 0, -10});
  cam->AddComponent<Camera>()->orthographicSize = 5;
  Object* target = world().CreateObject("Target");
  target->transform().SetPosition({2.5f, -1, 0});
  auto frames = Play(R"([{"down": 0, "object": "Target"}, {"wait": 1}, {"up": 0}])");
  // 72 pixels per unit: (640 + 2.5 * 72, 360 - 72).
  ASSERT_FALSE(frames.empty());
  // Screen y grows upward here: the target is one unit below the camera's centre, so it lands at
  // 288, under the middle at 360.
  EXPECT_EQ(frames[0], "0:B@820,288");
}

TEST_F(ScenarioTest, AGlideThroughTheWorldKeepsToItsPointWhileTheCameraAndTheObjectMove) {
  Screen::SetSize(1280, 720);  // 72 pixels per unit
  Object* camObject = world().CreateObject("Main Camera");
  camObject->tag = "MainCamera";
  camObject->transform().SetPosition({0, 0, -10});
  Camera* cam = camObject->AddComponent<Camera>();
  cam->orthographicSize = 5;
  Object* boat = world().CreateObject("Boat");
  boat->transform().SetPosition({4, 0, 0});
  // With both keys on the move, "world" is an offset from the object in world units, so the goal
  // is 2 units above the boat and shifts with it. On the down, which names no object, it is a
  // plain world point.
  ScenarioPlayer player(Make(R"([
    {"down": 0, "world": [0, 0]},
    {"wait": 1},
    {"move": 0, "object": "Boat", "world": [0, 2], "frames": 4},
    {"up": 0}
  ])"));
  std::vector<Vec3> seen;  // where the finger is in the world, frame by frame
  while (!player.done()) {
    player.BeforeFrame();
    Frames(1);
    player.AfterFrame();
    // Must be read before the camera pans below; converting the same pixel with the moved camera
    // would give a different world point.
    if (!Input::touches().empty()) seen.push_back(cam->ScreenToWorldPoint({Input::touches()[0].position.x, Input::touches()[0].position.y, 0}));
    // Between frames the camera pans and the boat drifts, as they do in a level.
    camObject->transform().SetPosition(camObject->transform().position() + Vec3{1, 0.5f, 0});
    boat->transform().SetPosition(boat->transform().position() + Vec3{0.5f, 0, 0});
  }
  EXPECT_EQ(player.errors(), 0);
  // Frame 0 down, frames 1-4 the glide (the wait ends before frame 1), frame 5 lifted.
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_NEAR(seen[0].x, 0, 1e-3f);
  // It starts where the still finger is in the world by then: the camera has moved to (1, 0.5).
  // A quarter of the way to 2 units above the boat, which is at x = 4.5 in that frame.
  EXPECT_NEAR(seen[1].x, 1 + 0.25f * 3.5f, 1e-3f);
  EXPECT_NEAR(seen[1].y, 0.5f + 0.25f * 1.5f, 1e-3f);
  // By frame 4 the boat has drifted four times, 4 + 4 * 0.5 = 6, so the glide has to follow its
  // current place and not the 4.5 it had when the glide began.
  EXPECT_NEAR(seen[4].x, 6, 1e-3f) << "the glide ends on the point beside the boat, wherever it went";
  EXPECT_NEAR(seen[4].y, 2, 1e-3f);
}

TEST_F(ScenarioTest, AMissingObjectIsAnErrorAndTheRestPlays) {
  auto writer = std::move(engine::Screenshots::writePng);  // as in a build without a renderer
  // The writer is shared by the whole process, so it is put back at the end. Keep to EXPECT checks
  // in between: a failing ASSERT would return before the restore and leave later tests without it.
  engine::Screenshots::writePng = nullptr;
  LogCapture log;
  ScenarioPlayer player(Make(R"([{"down": 0, "object": "Nobody"}, {"down": 1, "at": [5, 5]}, {"shot": "x"}])"));
  player.Run(1);
  // Only the unknown object counts as an error; the skipped screenshot is logged but not counted.
  EXPECT_EQ(player.errors(), 1);
  EXPECT_TRUE(log.Contains("no active object \"Nobody\""));
  EXPECT_TRUE(log.Contains("screenshots are skipped"));
  EXPECT_TRUE(log.Contains("finger 1 down at (5, 5)"));
  engine::Screenshots::writePng = std::move(writer);
}

TEST_F(ScenarioTest, AMessageReachesTheNamedObjectAndOneThatNobodyAnswersIsAnError) {
  // The event list is static and outlives a test, so entries from earlier ones are dropped first.
  testing_support::Probe::Events().clear();
  world().CreateObject("Receiver")->AddComponent<testing_support::Probe>()->label = "receiver";
  LogCapture log;
  ScenarioPlayer player(Make(R"([{"wait": 2}, {"message": "Ping", "object": "Receiver"},
                                 {"message": "NoSuchHandler", "object": "Receiver"},
                                 {"message": "Ping", "object": "Nobody"}])"));
  player.Run();
  EXPECT_EQ(testing_support::Probe::Events().back(), "receiver:Ping");
  // One for the handler that does not exist and one for the object that does not exist; the
  // answered Ping adds none.
  EXPECT_EQ(player.errors(), 2);
  EXPECT_TRUE(log.Contains("nothing on \"Receiver\" answers \"NoSuchHandler\""));
  EXPECT_TRUE(log.Contains("no active object \"Nobody\""));
}

TEST_F(ScenarioTest, HeadlessRunnerRefusesABadScenario) {
  std::string dir = ::testing::TempDir();
  std::string bad = dir + "/zv_bad_scenario.json";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // program is started.
  std::ofstream(bad) << R"([{"down": 0}])";
  std::string cmd = std::string(ZORAVEL_BINARY) + " --headless --scenario " + bad + " > /dev/null 2>&1";
  int rc = std::system(cmd.c_str());
  // system returns a wait status, not the exit code; WEXITSTATUS has a meaning only after a normal
  // exit.
  ASSERT_TRUE(WIFEXITED(rc));
  EXPECT_EQ(WEXITSTATUS(rc), 1);
  std::string missing = std::string(ZORAVEL_BINARY) + " --headless --scenario " + dir + "/zv_none.json > /dev/null 2>&1";
  rc = std::system(missing.c_str());
  EXPECT_EQ(WEXITSTATUS(rc), 1);
}

TEST_F(ScenarioTest, HeadlessRunnerPlaysADragOnAFakeLevel) {
  std::string dir = ::testing::TempDir();
  std::string scenario = std::string(ZORAVEL_TEST_FIXTURES) + "/../scenarios/two_fingers_two_bodies.json";
  std::string log = dir + "/zv_headless_drag.log";
  // The order of the redirections matters: stdout goes to the log first, then stderr joins it, so
  // error lines are in the text searched below.
  std::string cmd = std::string(ZORAVEL_BINARY) + " --headless --scene FakeLevel1 --frames 5 --data-dir " + dir +
                    "/zv_data --scenario " + scenario + " > " + log + " 2>&1";
  int rc = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(rc));
  EXPECT_EQ(WEXITSTATUS(rc), 0);
  std::ifstream in(log);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("finger 1 down at"), std::string::npos) << text;
  // The total depends on the length of the shared scenario file and on --frames 5; changing either
  // one means changing this number.
  EXPECT_NE(text.find("in 277 frames"), std::string::npos) << text;  // 272 scripted, then 5 more
  EXPECT_EQ(text.find("[error]"), std::string::npos) << text;
}

}  // namespace
