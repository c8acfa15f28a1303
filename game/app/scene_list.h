// The names of the game's scenes. Every scene change uses one of these; they are compared exactly.
#pragma once

#include <string>

namespace zoravel {

struct SceneList {
  static inline const std::string gallery = "Gallery";
  static inline const std::string mainMenu = "MainMenu";
  static inline const std::string savana = "Savana";
  static inline const std::string dinosaurs = "Dinosaurs";
  static inline const std::string australia = "Australia";
  static inline const std::string pole = "Pole";
  static inline const std::string tweaks = "Tweaks";
  static inline const std::string credits = "Credits";
  static inline const std::string loadingScene = "LoadingScene";
  static inline const std::string fakeLevel1 = "FakeLevel1";
  static inline const std::string fakeLevel2 = "FakeLevel2";
  // A picture map to drag around; a developer scene like the two above, which no menu leads to.
  static inline const std::string dragMap = "DragMap";
};

}  // namespace zoravel
