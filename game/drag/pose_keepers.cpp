/*
 * Both components correct their transform in Update and write to it only when the value differs.
 */
#include "game/drag/pose_keepers.h"

#include "engine/core/registry.h"

namespace zoravel {

ZV_COMPONENT(ClampRotation) { t.field("maxRotation", &ClampRotation::maxRotation); }
ZV_COMPONENT(FixZForCamera) {}

// With m = 20, 45 becomes 20, 300 becomes 340 and 350 stays. From 100 to 260 both ranges overlap,
// and the first test wins with 20.
float ClampRotation::Clamped(float a, float m) {
  if (a > m && a < 360 - 5 * m) return m;
  if (a < 360 - m && a > 5 * m) return 360 - m;
  return a;
}

void ClampRotation::Update() {
  float a = transform().eulerAngles().z;
  float c = Clamped(a, maxRotation);
  if (c != a) transform().SetRotation(engine::Quat::FromZ(c));
}

void FixZForCamera::Start() { originalZ = transform().position().z; }

void FixZForCamera::Update() {
  engine::Vec3 p = transform().position();
  if (p.z != originalZ) transform().SetPosition({p.x, p.y, originalZ});
}

}  // namespace zoravel
