// Sets the point of balance of its object's body (in the body's local space). Placed low, it keeps
// a floating animal upright. The body keeps it through later collider and body-type changes.
#pragma once

#include "engine/core/object.h"

namespace zoravel {

class CenterOfMass : public engine::Component {
 public:
  engine::Vec2 Center;

  void Awake() override { Apply(false); }
  // Scene values arrive after creation: they are applied again before the first frame.
  void Start() override { Apply(true); }

 private:
  void Apply(bool warnWithoutBody);
};

}  // namespace zoravel
