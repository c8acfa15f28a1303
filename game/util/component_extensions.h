// Running an action later on a component's clock.
#pragma once

#include <functional>

#include "engine/core/object.h"

namespace zoravel {

struct ComponentExtensions {
  // Waits `seconds` of game time, then runs `action` once; nothing runs if the component is gone
  // first (the routine stops with it).
  static void ExecAfter(engine::Component& component, float seconds, std::function<void()> action);
};

struct OverlayUtil {
  // A development-overlay line between two points in the transform's local space.
  static void DrawLocalLine(const engine::Transform& t, engine::Vec3 p1, engine::Vec3 p2);
};

}  // namespace zoravel
