// Sets the drag camera of the main camera's object up, once before the first frame, for a 2048 x
// 2048 pixel map centred on the origin that starts in its middle.
#pragma once

#include "engine/core/object.h"

namespace zoravel {

class DragCameraController : public engine::Component {
 public:
  void Start() override;
};

}  // namespace zoravel
