// Three box animals carried one after the other onto the boat of the stack yard by fingers; the
// stack holds for the waiting time and the all-stacked message arrives, once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/world.h"
#include "engine/frontend/scenario.h"
#include "engine/input/screen.h"
#include "engine/storage/key_value_store.h"
#include "game/drag/stack_counter.h"
#include "game/drag/stackable_updater.h"
#include "support/stack_log.h"
#include "support/stack_yard.h"
#include "support/world_fixture.h"

using namespace engine;
using testing_support::StackLog;

namespace {

std::string ScenarioPath(const std::string& name) { return ZORAVEL_TEST_FIXTURES "/../scenarios/" + name; }

class StackScenarioTest : public testing_support::WorldTest {
 protected:
  StackScenarioTest() : WorldTest(testing_support::StackYardAssets()) {}
};

TEST_F(StackScenarioTest, ThreeCarriedOntoTheBoatSendTheAllStackedMessageOnce) {
  ASSERT_TRUE(world().LoadSceneNow("StackYard"));
  // Cleared after the scene has loaded, so the counts below take in only what is logged while the
  // scenario plays.
  StackLog::Lines().clear();
  auto* counter = world().FindObjectOfType<zoravel::StackCounter>();
  ASSERT_NE(counter, nullptr);

  std::string err;
  auto s = Scenario::Load(ScenarioPath("stack_three_on_boat.json"), err);
  ASSERT_TRUE(s) << err;
  ScenarioPlayer player(std::move(*s));
  // Both are judged after the loop: maxCount keeps the highest count seen, while stackedFrom marks
  // the first frame of the latest unbroken run of three.
  int stackedFrom = -1, maxCount = 0;
  while (!player.done()) {
    player.BeforeFrame();
    Frames(1);
    player.AfterFrame();
    // Read after the frame has run, so the count and the frame number belong to the same moment.
    const int n = counter->CountStacked();
    maxCount = std::max(maxCount, n);
    if (n == 3 && stackedFrom < 0) stackedFrom = Time::frameCount;
    // A fall forgets the earlier start. With three standing at frame 200, two at 210 and three
    // again at 215, stackedFrom ends as 215, and the wait is measured from there.
    if (n < 3) stackedFrom = -1;
  }
  EXPECT_EQ(player.errors(), 0);
  EXPECT_EQ(maxCount, 3);
  for (const char* name : {"A", "B", "C"}) {
    auto* t = world().Find(name)->GetComponent<zoravel::StackableUpdater>();
    EXPECT_TRUE(t->ImStacked) << name;
    EXPECT_EQ(StackLog::Count(std::string(name) + ":OnStartStackable"), 1) << name << " stacked once, never dropped";
  }
  ASSERT_EQ(StackLog::Count("Finale:OnAllAnimalsStacked(Finale)"), 1);
  const int sent = StackLog::FrameOf("Finale:OnAllAnimalsStacked(Finale)");
  // Still -1 here if the pile never reached three, or had lost an animal by the last frame played.
  ASSERT_GE(stackedFrom, 0);
  // Frames are a sixtieth of a second, so one second is 60 of them; two either way are allowed for
  // when the count and the message are noticed.
  EXPECT_NEAR(sent - stackedFrom, 60, 2) << "one second after the last animal settled";
  // A level pile, in the order the animals were carried.
  EXPECT_LT(world().Find("A")->transform().position().y, world().Find("B")->transform().position().y);
  EXPECT_LT(world().Find("B")->transform().position().y, world().Find("C")->transform().position().y);
  for (const char* name : {"A", "B", "C"}) {
    // The angle may be read as just under a full turn for a small tilt the other way: 358 and 2
    // both give a tilt of 2 degrees.
    float z = world().Find(name)->transform().eulerAngles().z;
    EXPECT_LT(std::min(z, 360 - z), 3.0f) << name;
  }
}

TEST_F(StackScenarioTest, FingerOnTheTopAnimalDuringTheWaitPutsTheMessageOffForAFullNewWait) {
  ASSERT_TRUE(world().LoadSceneNow("StackYard"));
  StackLog::Lines().clear();
  auto* counter = world().FindObjectOfType<zoravel::StackCounter>();
  std::string err;
  auto s = Scenario::Load(ScenarioPath("stack_lift_during_wait.json"), err);
  ASSERT_TRUE(s) << err;
  ScenarioPlayer player(std::move(*s));
  int firstWait = -1, held = -1;
  while (!player.done()) {
    player.BeforeFrame();
    Frames(1);
    player.AfterFrame();
    if (firstWait < 0 && counter->waiting()) firstWait = Time::frameCount;
    // Looked for only once a wait has begun, so the finger that first carried C to the boat is not
    // taken for the one that lifts it again.
    if (firstWait >= 0 && held < 0 && world().Find("C")->GetComponent<zoravel::StackableUpdater>()->dragged()) held = Time::frameCount;
  }
  EXPECT_EQ(player.errors(), 0);
  ASSERT_GE(firstWait, 0);
  ASSERT_GT(held, firstWait);
  ASSERT_LT(held, firstWait + 60) << "the finger came during the wait";
  ASSERT_EQ(StackLog::Count("Finale:OnAllAnimalsStacked(Finale)"), 1);
  const int sent = StackLog::FrameOf("Finale:OnAllAnimalsStacked(Finale)");
  // Two waits of 60 frames each: if the first begins at frame 300, the message must come between
  // 420 and 425. A message 60 frames after the animal was put back could come earlier and would
  // fail here.
  EXPECT_GE(sent, firstWait + 120) << "the first wait ran out on a broken stack, then a whole new one";
  EXPECT_LE(sent, firstWait + 125);
}

}  // namespace
