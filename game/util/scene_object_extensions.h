// Small moves of objects and boxes around them.
#pragma once

#include "engine/core/object.h"
#include "engine/math/vec.h"
#include "engine/physics/rigidbody2d.h"

namespace zoravel {

struct SceneObjectExtensions {
  static void addX(engine::Transform& t, float diff) { t.SetPosition(t.position() + engine::Vec3{diff, 0, 0}); }
  static void addY(engine::Transform& t, float diff) { t.SetPosition(t.position() + engine::Vec3{0, diff, 0}); }
  // Stops the body: no linear and no angular velocity.
  static void ResetVelocity(engine::Rigidbody2D& body) {
    body.SetVelocity({0, 0});
    body.SetAngularVelocity(0);
  }
};

struct PositionUtil {
  static void SetX(engine::Transform& t, float x) {
    engine::Vec3 p = t.position();
    t.SetPosition({x, p.y, p.z});
  }
  static void SetY(engine::Transform& t, float y) {
    engine::Vec3 p = t.position();
    t.SetPosition({p.x, y, p.z});
  }
};

struct SceneObjectUtil {
  // A box centred on the object with the given edge on all three axes.
  static engine::Bounds Bounds(const engine::Object& o, float size) {
    return {o.transform().position(), {size / 2, size / 2, size / 2}};
  }
};

struct Extensions {
  // The object's world x lies strictly inside the box's x range.
  static bool ContainsX(const engine::Bounds& b, const engine::Object& o) {
    float x = o.transform().position().x;
    return x > b.min().x && x < b.max().x;
  }
};

}  // namespace zoravel
