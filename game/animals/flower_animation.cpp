/*
 * A tap flips the flower between Close and Open. A tap that closes it also starts Reopen, whose id
 * is kept in pendingReopen so that a tap on the closed flower can cancel it.
 */
#include "game/animals/flower_animation.h"

#include "engine/core/registry.h"
#include "game/common/sound_events.h"

namespace zoravel {

using namespace engine;

ZV_COMPONENT(FlowerAnimation) {
  t.field("closeFlowerAnimation", &FlowerAnimation::closeFlowerAnimation);
  t.field("normalAnimation", &FlowerAnimation::normalAnimation);
  t.field("ReOpenAfter", &FlowerAnimation::ReOpenAfter);
  t.method("OnStartTapping", &FlowerAnimation::OnStartTapping);
  t.method("OnStopTapping", &FlowerAnimation::OnStopTapping);
}

void FlowerAnimation::Start() {
  skeletonAnimation = GetComponent<SkeletonAnimation>();
  if (SkeletonAnimation* s = skeletonAnimation.get()) normalAnimation = s->animationName;
}

void FlowerAnimation::Play(const std::string& animation, bool loop) {
  SkeletonAnimation* s = skeletonAnimation.get();
  if (s && !animation.empty()) s->SetAnimation(0, animation, loop);
}

void FlowerAnimation::Close() {
  IsOpen = false;
  SoundEvents::FireEvent(SoundEvent::TouchClose, &object(), true);
  Play(closeFlowerAnimation, false);
}

void FlowerAnimation::Open() {
  IsOpen = true;
  SoundEvents::FireEvent(SoundEvent::TouchOpen, &object(), true);
  Play(normalAnimation, true);
}

void FlowerAnimation::OnStartTapping() {
  if (IsOpen) {
    Close();
    pendingReopen = StartRoutine(Reopen());
    return;
  }
  Open();
  // Without the cancel the old wait would cut a later closing short: closed at 0, tapped open at 2
  // and closed at 4, the flower would reopen at 5 instead of 9.
  if (pendingReopen != 0) {
    StopRoutine(pendingReopen);
    pendingReopen = 0;
  }
}

Routine FlowerAnimation::Reopen() {
  // Keeps Reopen from finishing inside StartRoutine, after which OnStartTapping would store the id
  // of a routine that has already ended.
  if (ReOpenAfter <= 0) co_await NextFrame{};
  co_await WaitSeconds{ReOpenAfter};
  pendingReopen = 0;
  Open();
}

}  // namespace zoravel
