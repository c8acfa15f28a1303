// A spinner: turns its element about the view axis at a steady speed.
#pragma once

#include "engine/core/object.h"

namespace zoravel {

class LoadingCircle : public engine::Component {
 public:
  // Degrees per second; negative turns clockwise.
  float rotateSpeed = -200;
  engine::Transform* rectComponent = nullptr;

  void Start() override { rectComponent = &transform(); }
  void Update() override;
};

}  // namespace zoravel
