// The main menu's plain buttons, one per scene a child can reach from it.
#pragma once

#include "engine/core/object.h"

namespace zoravel {

class PlainMenu : public engine::Component {
 public:
  void OnSavanaButtonClicked();
  void OnGalleryButtonClicked();
  void OnFakeLevelButtonClicked();
};

}  // namespace zoravel
