// A menu animal's sway and blink: it sways for ever and blinks every animationDelay seconds; each
// blink is announced to its own object with "OnTimedAnimation" (no receiver required). A shadow's
// copy never blinks on its own: it blinks with the animal it stands on.
#pragma once

#include "engine/anim/skeleton_animation.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/animals/animation.h"

namespace zoravel {

class MenuAnimalAnimation : public engine::Component {
 public:
  Animations animations;
  bool animationEnabled = true;
  float animationDelay = 2;
  engine::Handle<engine::SkeletonGraphic> skeletonGraphic;
  Animation normalAnimation = Animation::Swing;
  Animation randomAnimation = Animation::SwingBlink;
  bool triggerAnimation = false;

  void Start() override;
  void Update() override;
  void DoRandomAnimation();

 private:
  void StartBlinkTimer();
  engine::Routine BlinkTimer();
  bool IsShadowCopy() const;
};

}  // namespace zoravel
