/*
 * Keeps a looping animation going and interrupts it with a one-time variation, either when a timer
 * runs out or when tapping starts or stops. The timer routine only sets a flag; Update plays the
 * variation and starts the next wait, so a single timer runs at a time.
 */
#include "game/animals/animation_handler.h"

#include "engine/core/random.h"
#include "engine/core/registry.h"

namespace zoravel {

using namespace engine;

ZV_COMPONENT(AnimationHandler) {
  t.field("NormalAnimation", &AnimationHandler::NormalAnimation);
  t.field("NormalTimedAnimation", &AnimationHandler::NormalTimedAnimation);
  t.field("TouchAnimation", &AnimationHandler::TouchAnimation);
  t.field("TouchTimedAnimation", &AnimationHandler::TouchTimedAnimation);
  t.method("OnStartTapping", &AnimationHandler::OnStartTapping);
  t.method("OnStopTapping", &AnimationHandler::OnStopTapping);
}

void AnimationHandler::Start() {
  CurrentAnimation = NormalAnimation;
  CurrentTimedAnimation = NormalTimedAnimation;
  skeletonAnimation = GetComponent<SkeletonAnimation>();
  if (SkeletonAnimation* s = skeletonAnimation.get()) s->SetAnimation(0, CurrentAnimation, true);
  StartRoutine(Timer());
}

Routine AnimationHandler::Timer() {
  triggerAnimation = false;
  co_await WaitSeconds{Random::Range(kMinWait, kMaxWait)};
  triggerAnimation = true;
}

void AnimationHandler::Update() {
  // Timer lowers the flag again when it restarts, which keeps the variation from being replayed
  // each frame.
  if (!triggerAnimation) return;
  PlayTimedThenCurrent();
  StartRoutine(Timer());
}

void AnimationHandler::PlayTimedThenCurrent() {
  SkeletonAnimation* s = skeletonAnimation.get();
  if (!s) return;
  s->SetAnimation(0, CurrentTimedAnimation, false);
  // Queued behind the single play, so the loop resumes without any further call.
  s->AddAnimation(0, CurrentAnimation, true);
}

void AnimationHandler::OnStartTapping() {
  // Both names must be set before the call, which reads them. The running timer is not reset, so a
  // timed variation can follow soon after the touch.
  CurrentAnimation = TouchAnimation;
  CurrentTimedAnimation = TouchTimedAnimation;
  PlayTimedThenCurrent();
}

void AnimationHandler::OnStopTapping() {
  CurrentAnimation = NormalAnimation;
  CurrentTimedAnimation = NormalTimedAnimation;
  PlayTimedThenCurrent();
}

}  // namespace zoravel
