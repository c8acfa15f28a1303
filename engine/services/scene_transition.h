// The scene-transition service: changes scene with a fade. Until a renderer installs its fading
// transition, the plain one changes scene at the end of the frame without a fade.
#pragma once

#include <string>

namespace engine {

class SceneTransition {
 public:
  virtual ~SceneTransition() = default;
  virtual void LoadScene(const std::string& sceneName) = 0;
  // True while a transition is running.
  virtual bool busy() const { return false; }

  static SceneTransition& Get();
  // Installs a transition (not owned); nullptr restores the plain one.
  static void Set(SceneTransition* transition);
};

}  // namespace engine
