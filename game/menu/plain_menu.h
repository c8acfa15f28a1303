// The main menu's plain buttons, one per scene a child can reach from it. The test scenes are not
// among them: a developer opens those with --scene.
#pragma once

#include "engine/core/object.h"

namespace zoravel {

class PlainMenu : public engine::Component {
 public:
  void OnSavanaButtonClicked();
  void OnDinosaursButtonClicked();
  void OnAustraliaButtonClicked();
  void OnPoleButtonClicked();
  void OnGalleryButtonClicked();
};

}  // namespace zoravel
