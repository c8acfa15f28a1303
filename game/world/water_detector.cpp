#include "game/world/water_detector.h"

#include <optional>

#include "engine/core/registry.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "game/sound/water_sound_definition.h"
#include "game/world/water.h"

namespace zoravel {

ZV_COMPONENT(WaterDetector) {}

void WaterDetector::OnTriggerEnter2D(engine::Collider2D& hit) {
  engine::Object& other = hit.object();
  auto* body = other.GetComponent<engine::Rigidbody2D>();
  if (!body) return;
  engine::Transform* parent = transform().parent();
  Water* water = parent ? parent->object().GetComponent<Water>() : nullptr;
  if (!water) return;
  const float xpos = transform().position().x;
  const float velocity = body->velocity().y * body->mass / 500.0f;
  std::optional<int> position;
  if (auto* def = other.GetComponent<WaterSoundDefinition>()) position = def->SplashSoundPosition;
  water->Splash(xpos, velocity, position, true);
}

}  // namespace zoravel
