// A menu animal's drop shadow: when the menu starts, the animal's figure becomes its own black
// shadow, moved `offset` canvas units to the lower right, and a coloured copy of the figure stands
// on it at the animal's place, drawn on top. The copy (ImTheChild) makes no shadow of its own.
#pragma once

#include "engine/core/object.h"

namespace zoravel {

class MenuAnimalShadow : public engine::Component {
 public:
  bool ImTheChild = false;
  float offset = 3;  // canvas units of the animal's parent

  void Start() override;
  void GenerateShadow();
};

}  // namespace zoravel
