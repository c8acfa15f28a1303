// The whole Savana herd carried onto the boat by fingers, as assets/scenarios/herd.json plays it:
// the hippo first goes for a swim (under and back up), then every animal is lifted, carried high
// over the others and set down on the pile. The all-stacked message comes once, the waiting time
// after the last animal settled, and the finale follows.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "engine/anim/skeleton_animation.h"
#include "engine/core/time.h"
#include "engine/frontend/scenario.h"
#include "engine/storage/key_value_store.h"
#include "game/animals/animal_state.h"
#include "game/drag/stack_counter.h"
#include "game/drag/stackable_updater.h"
#include "support/render_fixture.h"
#include "support/stack_log.h"

using namespace zoravel;
using testing_support::StackLog;

namespace {

class SavanaHerdTest : public testing_support::RenderTest {
 protected:
  SavanaHerdTest() : RenderTest(testing_support::GameAssets(), 640, 360) {}
};

TEST_F(SavanaHerdTest, EightAnimalsCarriedByFingersStackAndTheMessageComesOnce) {
  std::string err;
  auto scenario = engine::Scenario::Load(ZORAVEL_ASSETS_DIR "/scenarios/herd.json", err);
  ASSERT_TRUE(scenario) << err;
  std::filesystem::path out;
  if (const char* dir = std::getenv("ZORAVEL_TEST_PNG_DIR")) out = dir;
  else out = std::filesystem::temp_directory_path() / "zoravel-herd-shots";
  engine::ScenarioPlayer player(std::move(*scenario), out);

  StackCounter* counter = nullptr;
  std::map<std::string, bool> carried;
  bool hippoUnder = false, hippoUnderwaterAnimation = false, hippoUpAgain = false;
  std::string message;  // the all-stacked message as the log writes it
  int allStackedSince = -1, settledBeforeMessage = -1;
  int waitSince = -1, waitBeforeMessage = -1;  // the counter's wait, and the one that ran out with the message
  bool herdStoodThroughTheWait = true, messageSeen = false;
  while (!player.done()) {
    player.BeforeFrame();
    Frames(1);
    player.AfterFrame();
    if (!counter) {
      // The scene has just been loaded: listen to the finale's and the hippo's messages.
      counter = world().FindObjectOfType<StackCounter>();
      ASSERT_NE(counter, nullptr);
      StackLog::Lines().clear();
      counter->object().AddComponent<StackLog>();
      world().Find("Animals/Hippo")->AddComponent<StackLog>();
      message = counter->object().name + ":OnAllAnimalsStacked(" + counter->object().name + ")";
      continue;
    }
    for (StackableUpdater* s : world().FindObjectsOfType<StackableUpdater>())
      if (s->dragged()) carried[s->object().name] = true;
    if (engine::Object* hippo = world().Find("Animals/Hippo")) {
      auto* state = hippo->GetComponent<AnimalState>();
      if (state->isUnderwater && !hippoUpAgain) {
        if (!hippoUnder) Keep(Frame(), "herd_hippo_going_under");
        hippoUnder = true;
        hippoUnderwaterAnimation = hippoUnderwaterAnimation ||
                                   hippo->GetComponent<engine::SkeletonAnimation>()->CurrentAnimation(0).rfind("underwater", 0) == 0;
      } else if (hippoUnder) {
        hippoUpAgain = true;
      }
    }
    // The counter's own count, frame by frame, until the message: since when have all eight stood
    // together, and did they stand through the whole wait that ended with it?
    if (messageSeen) continue;  // the finale has the animals now
    messageSeen = StackLog::Count(message) > 0;
    const int n = counter->CountStacked();
    if (n < 8) allStackedSince = -1;
    else if (allStackedSince < 0) allStackedSince = engine::Time::frameCount;
    if (counter->waiting() && waitSince < 0) waitSince = engine::Time::frameCount, herdStoodThroughTheWait = true;
    if (waitSince >= 0 && !messageSeen) herdStoodThroughTheWait = herdStoodThroughTheWait && n == 8;
    if (messageSeen) {
      settledBeforeMessage = allStackedSince;
      waitBeforeMessage = waitSince;
    }
    if (!counter->waiting()) waitSince = -1;
  }
  EXPECT_EQ(player.errors(), 0);
  for (const char* name : {"Elephant", "Giraffe", "Zebra", "Lion", "Hippo", "Rhino", "Crocodile", "Flamingo"})
    EXPECT_TRUE(carried[name]) << name << " was carried by a finger";

  EXPECT_TRUE(hippoUnder) << "the hippo's eyes went below the sea line";
  EXPECT_TRUE(hippoUnderwaterAnimation);
  EXPECT_TRUE(hippoUpAgain) << "and it came back up";
  EXPECT_EQ(StackLog::Count("Hippo:OnGoingUnderWater"), 1);
  EXPECT_EQ(StackLog::Count("Hippo:OnLeavingUnderWater"), 1);

  ASSERT_NE(counter, nullptr);
  ASSERT_EQ(StackLog::Count(message), 1) << "one all-stacked message";
  ASSERT_GE(settledBeforeMessage, 0) << "the whole herd stood on the boat";
  ASSERT_GE(waitBeforeMessage, 0);
  EXPECT_TRUE(herdStoodThroughTheWait);
  EXPECT_NEAR(StackLog::FrameOf(message) - waitBeforeMessage, counter->SecToWait * 60, 1)
      << "SecToWait seconds of the herd standing together";
  // An animal that bounces once as it lands puts the count off during a wait; that wait runs out
  // on a broken stack and the next one starts at once.
  EXPECT_GE(waitBeforeMessage, settledBeforeMessage);
  EXPECT_LE(waitBeforeMessage - settledBeforeMessage, counter->SecToWait * 60 + 1);
  EXPECT_EQ(engine::KeyValueStore::Instance().GetInt("VictoryKey"), 1);
  EXPECT_EQ(engine::KeyValueStore::Instance().GetString("SetLevelWonGlobalKey"), "savana") << "the finale ran";
  for (const char* shot : {"herd_01_waiting", "herd_02_carried", "herd_03_under_water", "herd_04_full_stack", "herd_05_finale"})
    EXPECT_TRUE(std::filesystem::exists(out / (std::string(shot) + ".png"))) << shot;
}

}  // namespace
