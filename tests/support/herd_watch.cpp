/*
 * Watches a level being played and afterwards checks how its herd was carried, swam and was
 * stacked. AfterFrame is to be called after every frame: it first waits for a level with a stack
 * counter, then gathers what it sees into the members. The Expect methods only read those members
 * and the shared StackLog lines, so they belong after the play and before anything clears that
 * log.
 */
#include "support/herd_watch.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/anim/skeleton_animation.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "game/drag/drag_rigid_body_2d.h"
#include "game/drag/stackable_updater.h"
#include "support/stack_log.h"

namespace testing_support {

HerdWatch::HerdWatch(std::string swimmer, UnderwaterFlag underwater, int herd)
    : swimmer_(std::move(swimmer)), underwater_(std::move(underwater)), herd_(herd) {}

bool HerdWatch::AfterFrame() {
  engine::World& world = engine::World::Get();
  if (!started_) {
    // The level has just been loaded: listen to the finale's and the swimmer's messages.
    auto* counter = world.FindObjectOfType<zoravel::StackCounter>();
    // False until a level with a counter is there, so calling it earlier, as in a menu, does no
    // harm.
    if (!counter) return false;
    started_ = true;
    counter_ = counter;
    secToWait_ = counter->SecToWait;
    StackLog::Lines().clear();
    counter->object().AddComponent<StackLog>();
    if (engine::Object* swimmer = world.Find(swimmer_)) swimmer->AddComponent<StackLog>();
    // Object name, message and argument as logged: a counter on "Finale" gives
    // "Finale:OnAllAnimalsStacked(Finale)".
    message_ = counter->object().name + ":OnAllAnimalsStacked(" + counter->object().name + ")";
    return true;
  }
  for (zoravel::StackableUpdater* s : world.FindObjectsOfType<zoravel::StackableUpdater>())
    if (s->dragged()) carried_[s->object().name] = true;
  for (zoravel::DragRigidBody2D* driver : world.FindObjectsOfType<zoravel::DragRigidBody2D>()) {
    // Counted afresh for each driver and frame, so the maximum below means fingers on one animal
    // at the same moment, not fingers over time.
    std::map<std::string, int> fingers;
    for (const auto& drag : driver->drags)
      if (engine::Object* o = drag.second.draggedTransform.get()) ++fingers[o->name];
    for (const auto& held : fingers) mostFingers_[held.first] = std::max(mostFingers_[held.first], held.second);
  }
  if (engine::Object* swimmer = world.Find(swimmer_)) {
    // One dive is followed: once upAgain_ is set, later dives change nothing and onGoingUnder is
    // not called again.
    if (underwater_(*swimmer) && !upAgain_) {
      if (!under_ && onGoingUnder) onGoingUnder();
      under_ = true;
      auto* skeleton = swimmer->GetComponent<engine::SkeletonAnimation>();
      underwaterAnimation_ = underwaterAnimation_ || (skeleton && skeleton->CurrentAnimation(0).rfind("underwater", 0) == 0);
    } else if (under_) {
      upAgain_ = true;
    }
  }
  // The counter's own count, frame by frame, until the message: since when has the whole herd
  // stood together, and did it stand through the whole wait that ended with it?
  if (messageSeen_) return true;  // the finale has the animals now
  zoravel::StackCounter* counter = counter_.get();
  if (!counter) return true;
  // Set before the count is judged, so the frame of the message itself cannot spoil
  // herdStoodThroughTheWait_.
  messageSeen_ = StackLog::Count(message_) > 0;
  const int n = counter->CountStacked();
  if (n < herd_) allStackedSince_ = -1;
  else if (allStackedSince_ < 0) allStackedSince_ = engine::Time::frameCount;
  // Each new wait starts out as good, and a single frame with fewer than the whole herd then
  // spoils it for the rest of that wait.
  if (counter->waiting() && waitSince_ < 0) waitSince_ = engine::Time::frameCount, herdStoodThroughTheWait_ = true;
  if (waitSince_ >= 0 && !messageSeen_) herdStoodThroughTheWait_ = herdStoodThroughTheWait_ && n == herd_;
  if (messageSeen_) {
    // Copied before waitSince_ may be reset below; from the next frame on the early return keeps
    // both values as they are.
    settledBeforeMessage_ = allStackedSince_;
    waitBeforeMessage_ = waitSince_;
  }
  if (!counter->waiting()) waitSince_ = -1;
  return true;
}

int HerdWatch::MostFingersOn(const std::string& name) const {
  auto it = mostFingers_.find(name);
  return it == mostFingers_.end() ? 0 : it->second;
}

void HerdWatch::ExpectCarried(const std::vector<std::string>& names) const {
  for (const std::string& name : names) {
    auto it = carried_.find(name);
    EXPECT_TRUE(it != carried_.end() && it->second) << name << " was carried by a finger";
  }
}

void HerdWatch::ExpectSwam() const {
  // Cuts a path to its last part, "Animals/Hippo" to "Hippo"; with no slash, npos + 1 is 0 and the
  // whole name stays.
  const std::string name = swimmer_.substr(swimmer_.rfind('/') + 1);
  EXPECT_TRUE(under_) << name << "'s eyes went below the sea line";
  EXPECT_TRUE(underwaterAnimation_) << name << " played an underwater animation";
  EXPECT_TRUE(upAgain_) << "and " << name << " came back up";
  EXPECT_EQ(StackLog::Count(name + ":OnGoingUnderWater"), 1);
  EXPECT_EQ(StackLog::Count(name + ":OnLeavingUnderWater"), 1);
}

void HerdWatch::ExpectStackedOnce() const {
  ASSERT_TRUE(started_) << "no level with a stack counter was played";
  ASSERT_EQ(StackLog::Count(message_), 1) << "one all-stacked message";
  ASSERT_GE(settledBeforeMessage_, 0) << "the whole herd stood on the boat";
  ASSERT_GE(waitBeforeMessage_, 0);
  EXPECT_TRUE(herdStoodThroughTheWait_);
  EXPECT_NEAR(StackLog::FrameOf(message_) - waitBeforeMessage_, secToWait_ * 60, 1)
      << "SecToWait seconds of the herd standing together";
  // An animal that bounces once as it lands puts the count off during a wait; that wait runs out
  // on a broken stack and the next one starts at once.
  EXPECT_GE(waitBeforeMessage_, settledBeforeMessage_);
  // With a wait of one second and the herd settled at frame 100, the last wait must begin from
  // frame 100 to 161.
  EXPECT_LE(waitBeforeMessage_ - settledBeforeMessage_, secToWait_ * 60 + 1);
}

}  // namespace testing_support
