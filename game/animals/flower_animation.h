// A flower that closes when tapped and opens again ReOpenAfter seconds later, or at once when
// tapped while closed. It plays closeFlowerAnimation once when closing and, when opening, the
// animation its figure was given in the scene (normalAnimation), looping; it fires the sound
// events TouchClose and TouchOpen with its object's name. Acts on "OnStartTapping"; takes
// "OnStopTapping" too, without acting, so that the end of a tap reaches a receiver.
#pragma once

#include <cstdint>
#include <string>

#include "engine/anim/skeleton_animation.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace zoravel {

class FlowerAnimation : public engine::Component {
 public:
  engine::Handle<engine::SkeletonAnimation> skeletonAnimation;
  std::string closeFlowerAnimation;  // scene-set
  // Taken from the figure at start; stays "" without one (then nothing plays).
  std::string normalAnimation;
  float ReOpenAfter = 5;
  bool IsOpen = true;
  // The routine that will reopen the flower, 0 when none is waiting.
  uint64_t pendingReopen = 0;

  void Start() override;
  void OnStartTapping();
  void OnStopTapping() {}
  void Open();
  void Close();

 private:
  engine::Routine Reopen();
  void Play(const std::string& animation, bool loop);
};

}  // namespace zoravel
