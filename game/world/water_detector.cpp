/*
 * Finds the Water on the trigger's parent and passes the collider on; without one the contact is
 * ignored.
 */
#include "game/world/water_detector.h"

#include "engine/core/registry.h"
#include "game/world/water.h"

namespace zoravel {

ZV_COMPONENT(WaterDetector) {}

void WaterDetector::Detect(engine::Collider2D& hit) {
  engine::Transform* parent = transform().parent();
  Water* water = parent ? parent->object().GetComponent<Water>() : nullptr;
  if (water) water->SplashWhereEntered(hit);
}

}  // namespace zoravel
