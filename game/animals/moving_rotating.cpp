/*
 * Builds one endless sequence at start; the tap messages only pause and resume it, so no progress
 * is lost.
 */
#include "game/animals/moving_rotating.h"

#include "engine/core/registry.h"

namespace zoravel {

using namespace engine;

ZV_COMPONENT(MovingRotating) {
  t.field("x_offset", &MovingRotating::x_offset);
  t.field("y_offset", &MovingRotating::y_offset);
  t.field("duration", &MovingRotating::duration);
  t.field("rotatingDuration", &MovingRotating::rotatingDuration);
  t.method("OnStartTapping", &MovingRotating::OnStartTapping);
  t.method("OnStopTapping", &MovingRotating::OnStopTapping);
}

void MovingRotating::Start() {
  originalPosition = transform().localPosition();
  otherPosition = originalPosition + Vec3{x_offset, y_offset, 0};
  // The angles are read once and both turns aim at fixed values, so errors do not add up over the
  // loops: placed at 30 degrees, the prop turns to 210 and back to 30.
  const Vec3 angles = transform().eulerAngles();
  Object* o = &object();
  sequence = Tween::NewSequence(o);
  // With the default durations one loop takes 4 + 1 + 4 + 1 = 10 seconds.
  sequence.Append(Tween::LocalMove(o, otherPosition, duration).SetEase(Ease::InOutQuad))
      .Append(Tween::Rotate(o, angles + Vec3{0, 0, 180}, rotatingDuration))
      .Append(Tween::LocalMove(o, originalPosition, duration).SetEase(Ease::InOutQuad))
      .Append(Tween::Rotate(o, angles, rotatingDuration))
      .SetLoops(-1);
}

void MovingRotating::OnStartTapping() { sequence.Pause(); }

void MovingRotating::OnStopTapping() { sequence.Play(); }

void MovingRotating::OnDestroy() { sequence.Kill(); }

}  // namespace zoravel
