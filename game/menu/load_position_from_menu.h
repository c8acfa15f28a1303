// A level opened from a menu animal opens at that kind of animal: in the level's first frame the
// camera and the boat move along x to the (last found) animal of the kind the menu chose, and the
// choice is forgotten. It lives on a kept object that the menu makes when an animal is tapped and
// that goes away once it has placed the level; a level whose herd lacks the kind stays as
// designed.
#pragma once

#include <string>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/render/camera.h"

namespace zoravel {

class LoadPositionFromMenu : public engine::Component {
 public:
  // Found in the level: its main camera and the object named "Boat".
  engine::Handle<engine::Camera> mainCamera;
  engine::Handle<engine::Object> boat;
  std::string level;  // the level it waits for

  void Update() override;
  // Places the camera and the boat at the chosen kind (GameStateManager::selectedType) and forgets
  // the choice. True when an animal of that kind was found.
  bool Place();

  // Makes the kept object that will place `level` when it opens.
  static void Arm(const std::string& level);
};

}  // namespace zoravel
