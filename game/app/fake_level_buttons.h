// The two buttons of the test scenes.
#pragma once

#include "engine/core/object.h"

namespace zoravel {

class FakeLevelButtons : public engine::Component {
 public:
  void OnGoToLevel1ButtonClicked();
  // Goes back to the main menu (there is no second test level to go to).
  void OnGoToLevel2ButtonClicked();
};

}  // namespace zoravel
