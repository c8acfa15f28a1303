// Timed routines: waits, nesting, and stopping with their component.
#include <gtest/gtest.h>

#include "engine/core/registry.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "support/probe.h"
#include "support/world_fixture.h"

using engine::Routine;

namespace {

// Checks when coroutine-based routines resume and when they are dropped, by comparing log entries
// stamped with the frame number. SetUp attaches an owner component to an object in the world and
// runs one frame. The tests then start one of the member coroutines, step the world with Frames
// and read the shared log. A routine that was stopped shows up as a log holding just its first
// entry.
class RoutinesTest : public testing_support::WorldTest {
 protected:
  testing_support::Probe* owner = nullptr;
  std::vector<std::string> log;
  void SetUp() override {
    WorldTest::SetUp();
    owner = world().CreateObject("owner")->AddComponent<testing_support::Probe>();
    Frames(1);
  }
  std::string Stamp(const std::string& what) { return what + "@" + std::to_string(engine::Time::frameCount); }

  Routine Waiter(float seconds) {
    log.push_back(Stamp("begin"));
    co_await engine::WaitSeconds{seconds};
    log.push_back(Stamp("after-wait"));
    co_await engine::NextFrame{};
    log.push_back(Stamp("next-frame"));
  }
  Routine Inner() {
    log.push_back(Stamp("inner"));
    co_await engine::NextFrame{};
    log.push_back(Stamp("inner-done"));
  }
  Routine Outer() {
    co_await Inner();
    log.push_back(Stamp("outer-after-inner"));
  }
  Routine EndOfFrameWaiter() {
    co_await engine::EndOfFrame{};
    log.push_back(Stamp("end-of-frame"));
  }
};

TEST_F(RoutinesTest, WaitsResumeOnTheFirstFrameAtOrPastTheirTime) {
  // Started in frame 1 (t = 1/60): 0.1 s later is t = 7/60, frame 7.
  int start = engine::Time::frameCount;
  owner->StartRoutine(Waiter(0.1f));
  EXPECT_EQ(log, (std::vector<std::string>{Stamp("begin")})) << "a routine runs at once up to its first wait";
  Frames(12);
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[1], "after-wait@" + std::to_string(start + 6));
  EXPECT_EQ(log[2], "next-frame@" + std::to_string(start + 7));
}

TEST_F(RoutinesTest, AwaitedRoutineRunsAsPartOfTheOuterOne) {
  owner->StartRoutine(Outer());
  Frames(3);
  ASSERT_EQ(log.size(), 3u);
  // Comparing only up to the @ tests the order and leaves the frame numbers free; the @ keeps
  // inner from matching inner-done.
  EXPECT_EQ(log[0].substr(0, 6), "inner@");
  EXPECT_EQ(log[1].substr(0, 11), "inner-done@");
  EXPECT_EQ(log[2].substr(0, 18), "outer-after-inner@");
}

TEST_F(RoutinesTest, EndOfFrameWaitResumesInTheSameFrame) {
  owner->StartRoutine(EndOfFrameWaiter());
  // Read before the step: the count already names the frame that Frames(1) is about to run, so the
  // entry must carry this number.
  int frame = engine::Time::frameCount;
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"end-of-frame@" + std::to_string(frame)}));
}

TEST_F(RoutinesTest, RoutinesStopWithTheirComponentOrWhenTheObjectGoesInactive) {
  owner->StartRoutine(Waiter(0.05f));
  world().Destroy(&owner->object());
  Frames(10);
  // 0.05 s is 3 frames at 60 per second, so a surviving routine would have logged two more entries
  // within these 10.
  EXPECT_EQ(log.size(), 1u);

  auto* other = world().CreateObject("other")->AddComponent<testing_support::Probe>();
  log.clear();
  other->StartRoutine(Waiter(0.05f));
  other->object().SetActive(false);
  Frames(10);
  // Reactivating must not revive the routine: its wait is long past due, yet the log has to stay
  // at begin.
  other->object().SetActive(true);
  Frames(10);
  EXPECT_EQ(log.size(), 1u);

  log.clear();
  uint64_t id = other->StartRoutine(Waiter(0.05f));
  other->StopRoutine(id);
  Frames(10);
  EXPECT_EQ(log.size(), 1u);
}

}  // namespace
