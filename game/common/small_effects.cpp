/*
 * Animates an object's own transform in two unrelated ways. The pulse is handed to the tween
 * system as an endless sequence, and its handle is kept so it can be stopped. The shake is worked
 * out by hand each frame around a pose stored when it began.
 */
#include "game/common/small_effects.h"

#include "engine/core/random.h"
#include "engine/core/registry.h"

namespace zoravel {

ZV_COMPONENT(Whobbling) {
  t.field("max", &Whobbling::max);
  t.field("halfDuration", &Whobbling::halfDuration);
  t.field("autoStart", &Whobbling::autoStart);
  t.method("Bounce", &Whobbling::Bounce);
  t.method("Stop", &Whobbling::Stop);
}

ZV_COMPONENT(ObjectShake) {
  t.field("shake_decay", &ObjectShake::shake_decay);
  t.field("shake_intensity", &ObjectShake::shake_intensity);
  t.method("Shake", &ObjectShake::Shake);
}

void Whobbling::Start() {
  if (autoStart) Bounce();
}

void Whobbling::Bounce() {
  Stop();
  // A pulse restarted halfway through a swell begins again from normal size.
  transform().SetLocalScale({1, 1, 1});
  sequence = engine::Tween::NewSequence(&object());
  sequence.Append(engine::Tween::Scale(&object(), max, halfDuration))
      .Append(engine::Tween::Scale(&object(), 1.0f, halfDuration))
      .SetLoops(-1);
}

void Whobbling::Stop() {
  // With no pulse running nothing is tweened, so a first Bounce does not start a settling tween.
  if (!sequence.IsActive()) return;
  sequence.Kill(false);
  sequence = engine::Sequence();
  engine::Tween::Scale(&object(), 1.0f, halfDuration / 2);
}

void ObjectShake::Shake() {
  originPosition = transform().position();
  originRotation = transform().rotation();
  temp_shake_intensity = shake_intensity;
}

void ObjectShake::Update() {
  if (temp_shake_intensity <= 0) return;
  const float t = temp_shake_intensity;
  // A random point inside the unit sphere.
  engine::Vec3 p;
  // Points of the cube that fall outside the sphere are thrown away, which spreads the offsets
  // evenly in every direction; about half the tries succeed.
  do {
    p = {engine::Random::Range(-1.0f, 1.0f), engine::Random::Range(-1.0f, 1.0f), engine::Random::Range(-1.0f, 1.0f)};
  } while (p.SqrLength() > 1);
  transform().SetPosition(originPosition + p * t);
  auto jitter = [t] { return 0.2f * engine::Random::Range(-t, t); };
  engine::Quat q{originRotation.x + jitter(), originRotation.y + jitter(), originRotation.z + jitter(),
                 originRotation.w + jitter()};
  // Adding noise to the four parts leaves a quaternion that is no longer of unit length, so it
  // must be normalized to be a rotation.
  transform().SetRotation(q.Normalized());
  // The decay is per frame, not per second: the default shake lasts 2.5 seconds at 60 frames a
  // second and half that at 120.
  temp_shake_intensity -= shake_decay;
}

}  // namespace zoravel
