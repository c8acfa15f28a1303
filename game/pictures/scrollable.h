// A damped horizontal scroller for a physics body: a fling decays by a factor of 0.8 each frame.
#pragma once

#include "engine/core/object.h"

namespace zoravel {

class Scrollable : public engine::Component {
 public:
  void Start() override;
  void Update() override;
};

}  // namespace zoravel
