// The one way the game changes scene: through the scene-transition service (with its fade).
#pragma once

#include <optional>
#include <string>

namespace zoravel {

struct SceneLoader {
  // Read by AsyncSceneLoading; no part of the game sets it.
  static inline std::optional<std::string> nextSceneToLoad;
  static void LoadScene(const std::string& sceneName);
};

}  // namespace zoravel
