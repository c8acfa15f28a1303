// The three buttons that promote the maker's other apps: each opens its store page only after a
// grown-up has passed the parental gate. The gate is the menu's, found 0.1 s after this is made; a
// button pressed before that does nothing.
#pragma once

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "game/grownup/parental_gate.h"

namespace zoravel {

class MoreAppsManager : public engine::Component {
 public:
  engine::Handle<ParentalGate> parentalGate;

  void Awake() override;
  void FindGate();
  void OnPebblefinClicked();
  void OnMossbloomClicked();
  void OnFizzcupClicked();

 private:
  void ThroughTheGate(void (*open)());
};

}  // namespace zoravel
