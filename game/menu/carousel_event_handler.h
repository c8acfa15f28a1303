// The carousel's page changes, heard: each one plays the menu's page sound.
#pragma once

#include "engine/core/object.h"

namespace zoravel {

class CarouselEventHandler : public engine::Component {
 public:
  void OnSelectedLevel(int level);
};

}  // namespace zoravel
