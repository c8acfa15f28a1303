// Glides its object a tenth of the way towards the first object pressed against a view edge,
// every frame after the frame's updates.
#pragma once

#include "engine/core/object.h"

namespace zoravel {

class MoveCameraFollowingDraggedObjects : public engine::Component {
 public:
  static constexpr float kShare = 0.1f;  // of the remaining distance, per frame
  void LateUpdate() override;
};

}  // namespace zoravel
