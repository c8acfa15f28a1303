/*
 * Holds two independent parts. NautilusMoving builds an endless sequence between two points at
 * start and kills it when destroyed; NautilusEventsHandler listens to the figure's animation
 * events and plays the bubbles at the matching one.
 */
#include "game/animals/nautilus.h"

#include "engine/anim/skeleton_animation.h"
#include "engine/core/registry.h"
#include "game/animals/creature_bubbles.h"

namespace zoravel {

using namespace engine;

ZV_COMPONENT(NautilusMoving) {
  t.field("x_offset", &NautilusMoving::x_offset);
  t.field("duration", &NautilusMoving::duration);
  t.field("startsGoingToLeft", &NautilusMoving::startsGoingToLeft);
  t.method("OnStartTapping", &NautilusMoving::OnStartTapping);
  t.method("OnStopTapping", &NautilusMoving::OnStopTapping);
}
ZV_COMPONENT(NautilusEventsHandler) {
  t.field("squeezeEventName", &NautilusEventsHandler::squeezeEventName);
  t.field("bubblesPosition", &NautilusEventsHandler::bubblesPosition);
}

void NautilusMoving::Start() {
  // Placed at x = 3 with an offset of 1, a nautilus that goes left first starts at 4 and turns at
  // 2; otherwise it starts at 2 and turns at 4.
  const float side = startsGoingToLeft ? 1.0f : -1.0f;
  const Vec3 p = transform().localPosition();
  startingPosition = p + Vec3{side * x_offset, 0, 0};
  endingPosition = p - Vec3{side * x_offset, 0, 0};
  // Without this jump the first leg would start from the middle and cover half the way in the full
  // duration.
  transform().SetLocalPosition(startingPosition);
  sequence = Tween::NewSequence(&object());
  sequence.Append(Tween::LocalMove(&object(), endingPosition, duration).SetEase(Ease::Linear))
      .Append(Tween::LocalMove(&object(), startingPosition, duration).SetEase(Ease::Linear))
      .SetLoops(-1);
}

void NautilusMoving::OnDestroy() { sequence.Kill(); }

void NautilusEventsHandler::Start() {
  bubbles = MakeCreatureBubbles(*this, kBubblesTemplate, bubblesPosition);
  if (auto* skeleton = GetComponent<SkeletonAnimation>())
    skeleton->SubscribeEvents(this, [this](const std::string& name, const std::string&) { OnAnimationEvent(name); });
}

void NautilusEventsHandler::OnAnimationEvent(const std::string& name) {
  if (name != squeezeEventName) return;
  if (ParticleSystem* ps = bubbles.get()) ps->Play();
}

}  // namespace zoravel
