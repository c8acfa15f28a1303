// The animation state machine of the animals animated through the name table: for each situation
// (resting, carried, under water, floating up, stacked, photographed, celebrating) a looping normal
// animation and a one-shot variation that interrupts it every minAnimationDelay to
// maxAnimationDelay seconds. Each variation sends "OnTimedAnimation" (the voice answers it) and,
// above water, the BlinkNoise sound for this animal.
#pragma once

#include <string>

#include "engine/anim/skeleton_animation.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/animals/animation.h"

namespace zoravel {

class DinosaursAnimation : public engine::Component {
 public:
  Animations animations;
  float minAnimationDelay = 4;  // scene-settable
  float maxAnimationDelay = 6;  // scene-settable
  engine::Handle<engine::SkeletonAnimation> skeletonAnimation;
  bool triggerAnimation = false;
  bool isInvalidRandomAnimation = false;
  bool isUnderwater = false;
  Animation normalAnimation = Animation::Swing;
  Animation randomAnimation = Animation::SwingBlink;
  Animation previousNormalAnimation = Animation::None;

  void Start() override;
  void Update() override;

  // ---- messages ----
  void OnStartDrag();
  void OnStopDrag();
  void OnGoingUnderWater();
  void OnLeavingUnderWater();
  void OnStartStackable();
  void OnStopStackable() {}
  void BeforeTakingPicture();
  void AfterTakingPicture();
  void OnGrandFinale();

  // ---- operations ----
  // Recolours the animal: every name played from now on ends in "_" + modifier.
  void ModifyColorWith(const std::string& modifier);
  void ResetColor();
  // Starts a variation timer.
  void WaitForRandomAnimation();

 private:
  engine::Routine VariationTimer();
  void RunNormal();
  void DoVariation();
  void Play(const std::string& name, bool loop);
  void Queue(const std::string& name);
  engine::SkeletonAnimation* skeleton();
};

}  // namespace zoravel
