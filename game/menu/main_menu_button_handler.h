// A menu animal's tap area: when the menu starts it gives the animal a button over 80 % of its
// rectangle (made from buttonTemplate, or a plain invisible one); a tap starts the animal's level
// at that kind of animal, with no saved scene restored. A finger that swiped the carousel holding
// the herd is no tap. While a finger holds the tap area the animal hears of it as a tap on a
// creature does: "OnStartTapping" when it is pressed, "OnStopTapping" when it is let go (both to
// this object, a receiver required).
#pragma once

#include <string>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"

namespace zoravel {

class MainMenuButtonHandler : public engine::Component {
 public:
  std::string buttonTemplate;  // a template with a Button; "" for an invisible tap area
  engine::Handle<engine::Button> button;

  void Start() override;
  void Update() override;
  void OnClick();

 private:
  bool wasPressed_ = false;
};

}  // namespace zoravel
