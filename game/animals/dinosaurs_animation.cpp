/*
 * Runs track 0 of the figure from two values, normalAnimation for the loop and randomAnimation for
 * the one-shot that breaks it. VariationTimer waits and raises triggerAnimation; Update sees the
 * flag, plays the variation and starts the next timer, so the chain keeps itself going. Message
 * handlers choose new values and restart the loop through RunNormal, except that a pick-up plays
 * its own one-shot first. isUnderwater, set by the two water messages, decides which pair a
 * pick-up takes and whether the blink and release sounds are fired.
 */
#include "game/animals/dinosaurs_animation.h"

#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "game/common/sound_events.h"

namespace zoravel {

ZV_COMPONENT(DinosaursAnimation) {
  t.field("minAnimationDelay", &DinosaursAnimation::minAnimationDelay);
  t.field("maxAnimationDelay", &DinosaursAnimation::maxAnimationDelay);
  t.method("OnStartDrag", &DinosaursAnimation::OnStartDrag);
  t.method("OnStopDrag", &DinosaursAnimation::OnStopDrag);
  t.method("OnGoingUnderWater", &DinosaursAnimation::OnGoingUnderWater);
  t.method("OnLeavingUnderWater", &DinosaursAnimation::OnLeavingUnderWater);
  t.method("OnStartStackable", &DinosaursAnimation::OnStartStackable);
  t.method("OnStopStackable", &DinosaursAnimation::OnStopStackable);
  t.method("BeforeTakingPicture", &DinosaursAnimation::BeforeTakingPicture);
  t.method("AfterTakingPicture", &DinosaursAnimation::AfterTakingPicture);
  t.method("OnGrandFinale", &DinosaursAnimation::OnGrandFinale);
  t.method("ModifyColorWith", &DinosaursAnimation::ModifyColorWith);
  t.method("ResetColor", &DinosaursAnimation::ResetColor);
  t.method("WaitForRandomAnimation", &DinosaursAnimation::WaitForRandomAnimation);
}

void DinosaursAnimation::Start() {
  skeletonAnimation = GetComponent<engine::SkeletonAnimation>();
  normalAnimation = Animation::Swing;
  RunNormal();
  randomAnimation = Animation::SwingBlink;
  WaitForRandomAnimation();
}

// The next timer starts along with the variation, so the delay counts from the variation's
// beginning, not its end. The message goes last, once this component's own state is settled.
void DinosaursAnimation::Update() {
  if (!triggerAnimation) return;
  if (!isUnderwater) SoundEvents::FireEvent(SoundEvent::BlinkNoise, &object(), true);
  DoVariation();
  WaitForRandomAnimation();
  SendMessage("OnTimedAnimation");
}

engine::Routine DinosaursAnimation::VariationTimer() {
  triggerAnimation = false;
  co_await engine::WaitSeconds{engine::Random::Range(minAnimationDelay, maxAnimationDelay)};
  if (isInvalidRandomAnimation) {
    // The pick-up's "touch" is not cut short: this variation is skipped.
    isInvalidRandomAnimation = false;
    WaitForRandomAnimation();
    co_return;
  }
  triggerAnimation = true;
}

// Call it when no timer is waiting: nothing here stops a running one, and a second would keep its
// own chain of variations going.
void DinosaursAnimation::WaitForRandomAnimation() { StartRoutine(VariationTimer()); }

void DinosaursAnimation::OnStartDrag() {
  if (isUnderwater) {
    normalAnimation = Animation::Underwater;
    randomAnimation = Animation::UnderwaterBlink;
  } else {
    normalAnimation = Animation::Flying;
    randomAnimation = Animation::FlyingBlink;
  }
  // Makes the running timer skip its turn. With delays of 4 to 6 seconds, a pick-up at 2 and a
  // timer due at 5 give no variation at 5; the next comes at 9 to 11.
  isInvalidRandomAnimation = true;
  Play(animations.animationName(Animation::Touch), false);
  Queue(animations.animationName(normalAnimation));
}

void DinosaursAnimation::OnStopDrag() {
  normalAnimation = Animation::Swing;
  randomAnimation = Animation::SwingBlink;
  if (isUnderwater) SoundEvents::FireEvent(SoundEvent::ReleasingUnderwater, &object(), true);
  RunNormal();
}

void DinosaursAnimation::OnGoingUnderWater() {
  normalAnimation = Animation::Underwater;
  randomAnimation = Animation::UnderwaterBlink;
  isUnderwater = true;
  RunNormal();
  SoundEvents::FireEvent(SoundEvent::UnderWater, &object(), true);
}

void DinosaursAnimation::OnLeavingUnderWater() {
  normalAnimation = Animation::Flying;
  randomAnimation = Animation::FlyingBlink;
  isUnderwater = false;
  RunNormal();
}

void DinosaursAnimation::OnStartStackable() {
  normalAnimation = Animation::Swing;
  randomAnimation = Animation::SwingBlink;
  RunNormal();
}

void DinosaursAnimation::BeforeTakingPicture() {
  // Only the loop is saved, as the variation stays unchanged during the picture. A second call
  // without AfterTakingPicture in between would save Happy as the value to restore.
  previousNormalAnimation = normalAnimation;
  normalAnimation = Animation::Happy;
  RunNormal();
}

void DinosaursAnimation::AfterTakingPicture() {
  // Without a picture before, the saved value is None: its empty name changes nothing (warned).
  normalAnimation = previousNormalAnimation;
  RunNormal();
  previousNormalAnimation = Animation::None;
}

void DinosaursAnimation::OnGrandFinale() {
  normalAnimation = Animation::Happy;
  randomAnimation = Animation::SwingBlink;
  RunNormal();
}

void DinosaursAnimation::ModifyColorWith(const std::string& modifier) {
  // Names are built at each play, so the loop is restarted to show the colour now; later
  // variations pick it up by themselves.
  animations.modifier = modifier;
  RunNormal();
}

void DinosaursAnimation::ResetColor() {
  animations.modifier.reset();
  RunNormal();
}

void DinosaursAnimation::RunNormal() { Play(animations.animationName(normalAnimation), true); }

void DinosaursAnimation::DoVariation() {
  Play(animations.animationName(randomAnimation), false);
  Queue(animations.animationName(normalAnimation));
}

engine::SkeletonAnimation* DinosaursAnimation::skeleton() {
  // Looks again while the handle is empty, so a message that arrives before Start can still find
  // the figure.
  if (!skeletonAnimation.get()) skeletonAnimation = GetComponent<engine::SkeletonAnimation>();
  return skeletonAnimation.get();
}

void DinosaursAnimation::Play(const std::string& name, bool loop) {
  if (engine::SkeletonAnimation* s = skeleton()) s->SetAnimation(0, name, loop);
}

void DinosaursAnimation::Queue(const std::string& name) {
  if (engine::SkeletonAnimation* s = skeleton()) s->AddAnimation(0, name, true, 0);
}

}  // namespace zoravel
