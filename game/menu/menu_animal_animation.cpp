/*
 * Keeps a looping sway on track 0 and interrupts it with a blink each time a one-shot timer runs
 * out. The timer routine only raises triggerAnimation; Update sees the flag, plays the blink,
 * starts the next wait and then sends the message. Start has to run first, since it finds the
 * figure and starts the first wait.
 */
#include "game/menu/menu_animal_animation.h"

#include <algorithm>

#include "engine/core/registry.h"
#include "engine/core/routine.h"
#include "game/menu/menu_animal_shadow.h"

namespace zoravel {

ZV_COMPONENT(MenuAnimalAnimation) {
  t.field("animationEnabled", &MenuAnimalAnimation::animationEnabled);
  t.field("animationDelay", &MenuAnimalAnimation::animationDelay);
  t.method("DoRandomAnimation", &MenuAnimalAnimation::DoRandomAnimation);
}

bool MenuAnimalAnimation::IsShadowCopy() const {
  const MenuAnimalShadow* shadow = GetComponent<MenuAnimalShadow>();
  return shadow && shadow->ImTheChild;
}

void MenuAnimalAnimation::Start() {
  if (!animationEnabled) return;
  skeletonGraphic = GetComponent<engine::SkeletonGraphic>();
  normalAnimation = Animation::Swing;
  if (engine::SkeletonGraphic* figure = skeletonGraphic.get())
    figure->SetAnimation(0, animations.animationName(normalAnimation), true);
  randomAnimation = Animation::SwingBlink;
  StartBlinkTimer();
}

void MenuAnimalAnimation::StartBlinkTimer() {
  triggerAnimation = false;
  StartRoutine(BlinkTimer());
}

engine::Routine MenuAnimalAnimation::BlinkTimer() {
  co_await engine::WaitSeconds{animationDelay};
  // On a shadow's copy the flag stays false, so Update never starts another wait and this routine
  // runs just once.
  triggerAnimation = !IsShadowCopy();
}

void MenuAnimalAnimation::Update() {
  if (!animationEnabled || !triggerAnimation) return;
  DoRandomAnimation();
  StartBlinkTimer();
  object().SendMessage("OnTimedAnimation", {}, false);
}

void MenuAnimalAnimation::DoRandomAnimation() {
  if (!IsShadowCopy()) {
    // The coloured copy standing on this shadow blinks with it.
    for (int i = 0; i < std::min(2, transform().childCount()); ++i) {
      // The search looks at the first two children at most and stops at the first one that holds
      // an animation.
      if (auto* copy = transform().GetChild(i).object().GetComponentInChildren<MenuAnimalAnimation>()) {
        if (copy != this) copy->DoRandomAnimation();
        break;
      }
    }
  }
  engine::SkeletonGraphic* figure = skeletonGraphic.get();
  if (!figure) return;
  figure->SetAnimation(0, animations.animationName(randomAnimation), false);
  // Queued behind the single blink on the same track, so the sway resumes when the blink ends.
  figure->AddAnimation(0, animations.animationName(normalAnimation), true);
}

}  // namespace zoravel
