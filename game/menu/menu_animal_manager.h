// One animal of the menu's herd: the level it opens and its kind, handed to that level so that it
// opens at this kind of animal; its main colour, which the herd's layout keeps apart from equal
// neighbours.
#pragma once

#include <string>

#include "engine/anim/skeleton_animation.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "game/animals/animal_identifier.h"

namespace zoravel {

class MenuAnimalManager : public engine::Component {
 public:
  AnimalIdentifier::Level levelIdentifier = AnimalIdentifier::Level::Savana;
  AnimalIdentifier::Type animalIdentifier = AnimalIdentifier::Type::Brontosaurus;
  std::string mainColor;
  engine::Handle<engine::SkeletonGraphic> skeletonGraphic;

  void Start() override;
  // Colours the figure as designed: white tint, except on a pure black figure (a shadow stays black).
  void SetColored(bool colored);
  bool Colored() const { return colored_; }
  void OnStartTapping();
  void OnStopTapping();

 private:
  bool colored_ = false;
};

}  // namespace zoravel
