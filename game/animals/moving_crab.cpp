/*
 * One sequence handle stands for whatever moves the crab: the endless walk, or a run home with the
 * walk appended. A tap pauses it, and the end of the tap kills it and builds a new one. Both
 * positions are local and fixed at start.
 */
#include "game/animals/moving_crab.h"

#include "engine/core/registry.h"

namespace zoravel {

using namespace engine;

ZV_COMPONENT(MovingCrab) {
  t.field("x_offset", &MovingCrab::x_offset);
  t.field("y_offset", &MovingCrab::y_offset);
  t.field("duration", &MovingCrab::duration);
  t.field("runAwayduration", &MovingCrab::runAwayduration);
  t.method("OnStartTapping", &MovingCrab::OnStartTapping);
  t.method("OnStopTapping", &MovingCrab::OnStopTapping);
}

void MovingCrab::Start() {
  originalPosition = transform().localPosition();
  otherPosition = originalPosition + Vec3{x_offset, y_offset, 0};
  sequence = Walk();
}

// Expects the crab to be at originalPosition, where each loop ends and the next begins.
Sequence MovingCrab::Walk() {
  Sequence walk = Tween::NewSequence(&object());
  walk.Append(Tween::LocalMove(&object(), otherPosition, duration).SetEase(Ease::InOutQuad))
      .Append(Tween::LocalMove(&object(), originalPosition, duration).SetEase(Ease::InOutQuad))
      .SetLoops(-1);
  return walk;
}

void MovingCrab::OnStartTapping() { sequence.Pause(); }

void MovingCrab::OnStopTapping() {
  // The frozen walk (or run home) is over for good: a paused endless sequence left behind would
  // live as long as the crab.
  sequence.Kill();
  // The walk never ends, so it has to be the last step. The run home takes runAwayduration
  // whatever the distance.
  Sequence runHome = Tween::NewSequence(&object());
  runHome.Append(Tween::LocalMove(&object(), originalPosition, runAwayduration).SetEase(Ease::OutQuad))
      .Append(Walk());
  sequence = runHome;
}

void MovingCrab::OnDestroy() { sequence.Kill(); }

}  // namespace zoravel
