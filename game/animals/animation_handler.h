// A skeleton-animated prop that switches to its touch animations while a finger rests on it. It
// loops CurrentAnimation and, every 4 to 6 seconds, plays CurrentTimedAnimation once before going
// back to it; "OnStartTapping" makes the touch pair current (TouchAnimation, TouchTimedAnimation),
// "OnStopTapping" the normal pair, each starting with its timed animation.
#pragma once

#include <string>

#include "engine/anim/skeleton_animation.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace zoravel {

class AnimationHandler : public engine::Component {
 public:
  static constexpr float kMinWait = 4;
  static constexpr float kMaxWait = 6;

  std::string NormalAnimation = "swing";
  std::string NormalTimedAnimation = "swing_blink";
  std::string TouchAnimation = "touch";
  std::string TouchTimedAnimation = "touch_blink";
  std::string CurrentAnimation;
  std::string CurrentTimedAnimation;
  engine::Handle<engine::SkeletonAnimation> skeletonAnimation;
  bool triggerAnimation = false;

  void Start() override;
  void Update() override;
  void OnStartTapping();
  void OnStopTapping();

 private:
  engine::Routine Timer();
  void PlayTimedThenCurrent();
};

}  // namespace zoravel
