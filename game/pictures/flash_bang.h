// The white camera flash over the level: full white when a picture is taken, clear after 1 s.
#pragma once

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/ui/canvas.h"

namespace zoravel {

class FlashBang : public engine::Component {
 public:
  engine::Handle<engine::CanvasGroup> myCG;
  engine::Handle<engine::Object> flashCanvas;
  bool flash = false;

  void Start() override;
  void Update() override;
  void Shoot();
};

}  // namespace zoravel
