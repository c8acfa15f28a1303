/*
 * Slows a 2D body's sideways motion a little every frame, while its constraints hold its height
 * and rotation.
 */
#include "game/pictures/scrollable.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/physics/rigidbody2d.h"

namespace zoravel {

ZV_COMPONENT(Scrollable) {}

void Scrollable::Start() {
  auto* body = GetComponent<engine::Rigidbody2D>();
  if (!body) {
    engine::Log::Warn("Scrollable on ", object().name, " without a 2D body: it does not scroll");
    return;
  }
  body->SetConstraints(static_cast<engine::RigidbodyConstraints2D>(engine::kFreezePositionY | engine::kFreezeRotation));
}

// Per frame, not per second: the decay is counted in frames.
void Scrollable::Update() {
  // A horizontal speed of 10 becomes 8, 6.4 and then 5.12 over three frames if nothing else
  // changes it.
  if (auto* body = GetComponent<engine::Rigidbody2D>()) body->SetVelocity({0.8f * body->velocity().x, 0.5f});
}

}  // namespace zoravel
