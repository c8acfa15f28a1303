#include "game/world/buoyancy.h"

#include <algorithm>
#include <cmath>

#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/rigidbody2d.h"
#include "game/world/water.h"

namespace zoravel {

ZV_COMPONENT(Buoyancy) {
  t.field("floatPoints", &Buoyancy::floatPoints);
  t.field("floatDepth", &Buoyancy::floatDepth);
  t.field("maxDepth", &Buoyancy::maxDepth);
  t.field("waterDrag", &Buoyancy::waterDrag);
  t.field("waterAngularDrag", &Buoyancy::waterAngularDrag);
  t.field("uprightLever", &Buoyancy::uprightLever);
  t.field("water", &Buoyancy::water);
}

Water* Buoyancy::FindWater() {
  if (Water* w = water.get(); w && w->created()) return w;
  // The level's sea is made at run time: look for it until it exists, twice a second at most.
  if (engine::Time::time < nextSearch_) return nullptr;
  nextSearch_ = engine::Time::time + 0.5;
  for (Water* w : engine::World::Get().FindObjectsOfType<Water>())
    if (w->created()) {
      water = engine::Handle<Water>(w);
      return w;
    }
  return nullptr;
}

void Buoyancy::FixedUpdate() {
  submerged_ = 0;
  auto* body = GetComponent<engine::Rigidbody2D>();
  if (!body || body->bodyType != engine::RigidbodyType2D::Dynamic || !body->simulated || floatPoints.empty()) return;
  Water* w = water.get();
  if (!w || !w->created()) w = FindWater();
  if (!w) return;
  // Where each point is and how deep: a body with every point dry (most of them, most of the
  // time) is done here, without its pose, weight or lean being read.
  const size_t n = floatPoints.size();
  points_.resize(n);
  bool anyWet = false;
  const WaterSurface& surface = w->surface;
  for (size_t k = 0; k < n; ++k) {
    const engine::Vec2 at = body->GetRelativePoint(floatPoints[k]);
    const float depth = surface.HeightAt(at.x) - at.y;
    anyWet = anyWet || depth > 0;
    points_[k] = {at, depth};
  }
  if (!anyWet) return;
  const float fd = std::max(floatDepth, 0.01f);
  const float md = std::max(maxDepth, fd);
  const float weight = body->mass * std::fabs(engine::Physics2D::gravity().y) * body->gravityScale;
  const float share = 1.0f / static_cast<float>(floatPoints.size());
  // Each push acts level with the centre of mass, as far along the body's length as its point:
  // the water lifts the side that is deeper (righting a tilted body, tilting it with a wave), and
  // the depth of the points below the centre never turns a body over. Past lying on its side the
  // pushes still turn the body back the way it came up, never on to keel-up: the lever is taken
  // as if the body lay the right way up at the same slant.
  const float tilt = UprightTilt(body->rotation());
  const engine::Vec2 com = body->worldCenterOfMass();
  const engine::Vec2 comLocal = body->centerOfMass();
  // The body's own x axis in the world: its origin is where the body stands.
  engine::Vec2 axis = body->GetRelativePoint({1, 0}) - body->position();
  if (std::fabs(tilt) > 90) axis.x = -axis.x;
  float wet = 0;
  for (size_t k = 0; k < floatPoints.size(); ++k) {
    const float depth = points_[k].depth;
    if (!(depth > 0)) continue;
    const float d = std::min(depth, md);
    body->AddForceAtPosition({0, weight * share * d / fd}, {com.x + axis.x * (floatPoints[k].x - comLocal.x), com.y});
    wet += share * d / md;
  }
  submerged_ = wet;
  if (wet <= 0) return;
  const engine::Vec2 v = body->velocity();
  body->AddForce(v * (-waterDrag * body->mass * wet));
  const float omega = body->angularVelocity() * 3.14159265f / 180.0f;
  body->AddTorque(-omega * waterAngularDrag * body->inertia() * wet);
  // Like a keel: the water turns a body back towards upright, more strongly the further it leans,
  // as strongly as on its side when it lies further over or keel-up.
  body->AddTorque(-UprightTurn(tilt) * uprightLever * weight * wet);
}

float Buoyancy::UprightTilt(float degrees) {
  if (degrees > -180 && degrees <= 180) return degrees;  // already a lean
  if (!std::isfinite(degrees)) return 0;
  float a = std::fmod(degrees, 360.0f);
  if (a > 180) a -= 360;
  if (a <= -180) a += 360;
  return a;
}

float Buoyancy::UprightTurn(float tilt) {
  if (std::fabs(tilt) >= 90) return tilt > 0 ? 1.0f : -1.0f;
  return std::sin(tilt * 3.14159265f / 180.0f);
}

}  // namespace zoravel
