// The boot scene's one behaviour: usage reporting off before anything else, then the main menu
// 0.1 s after the boot scene starts, without a fade.
#pragma once

#include "engine/core/object.h"

namespace zoravel {

class JumpToMenu : public engine::Component {
 public:
  // Runs once per process before the first scene loads.
  static void PreInitialLoadScene();
  void Start() override;
  void Jump();
};

}  // namespace zoravel
