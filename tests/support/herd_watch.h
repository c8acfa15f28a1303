// Watches a level's herd frame by frame while a scenario plays it with fingers: which animals a
// finger carried (and with how many fingers at once), one animal's swim (its eyes under the sea line with an underwater animation,
// then back up), and the stack counter's count and wait up to the all-stacked message.
//
//   HerdWatch watch("Animals/Hippo", [](engine::Object& o) { return o.GetComponent<AnimalState>()->isUnderwater; });
//   while (!player.done()) { player.BeforeFrame(); Frames(1); player.AfterFrame(); watch.AfterFrame(); }
//   watch.ExpectStackedOnce();
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "game/drag/stack_counter.h"

namespace testing_support {

class HerdWatch {
 public:
  using UnderwaterFlag = std::function<bool(engine::Object&)>;
  // `swimmer` is the path of the animal sent for a swim; `underwater` reads its own flag.
  HerdWatch(std::string swimmer, UnderwaterFlag underwater, int herd = 8);

  // Called after every frame. The first frame with a stack counter (the level has loaded) starts
  // the watch: the counter's object and the swimmer get a StackLog. False until then.
  bool AfterFrame();
  // Called once, in the frame the swimmer's eyes first go under.
  std::function<void()> onGoingUnder;

  // The counter's wait ran out with one all-stacked message, on a herd that stood whole through
  // it, and at most one bounced wait after the herd first stood whole.
  void ExpectStackedOnce() const;
  // Every one of `names` (under "Animals/") was carried by a finger.
  void ExpectCarried(const std::vector<std::string>& names) const;
  // The swimmer went under with an underwater animation, announced it once, and came back up.
  void ExpectSwam() const;

  // The most fingers that held the animal named `name` (under "Animals/") at once.
  int MostFingersOn(const std::string& name) const;

  bool started() const { return started_; }
  const std::string& message() const { return message_; }

 private:
  std::string swimmer_;
  UnderwaterFlag underwater_;
  int herd_;
  bool started_ = false;
  engine::Handle<zoravel::StackCounter> counter_;
  int secToWait_ = 0;

  std::map<std::string, bool> carried_;
  std::map<std::string, int> mostFingers_;
  bool under_ = false, underwaterAnimation_ = false, upAgain_ = false;
  std::string message_;  // the all-stacked message as the log writes it
  int allStackedSince_ = -1, settledBeforeMessage_ = -1;
  int waitSince_ = -1, waitBeforeMessage_ = -1;  // the counter's wait, and the one that ran out with the message
  bool herdStoodThroughTheWait_ = true, messageSeen_ = false;
};

}  // namespace testing_support
