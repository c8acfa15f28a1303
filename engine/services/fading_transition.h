// The game's scene transition: the screen fades out to a colour, the scene is replaced, the new
// scene fades in. Touches are blocked from the first fading frame until the fade-in ends. A name
// without a scene is reported and nothing fades. Installed at start-up (the boot's first jump
// goes to the world directly and does not fade).
#pragma once

#include <string>

#include "engine/core/world.h"
#include "engine/math/vec.h"
#include "engine/services/scene_transition.h"

namespace engine {

class FadingTransition : public SceneTransition, public System {
 public:
  enum class Phase { Idle, FadingOut, Loading, FadingIn };

  float fadeOutSeconds = 0.3f;
  float fadeInSeconds = 0.3f;
  Color color{0.08f, 0.06f, 0.16f, 1};

  static FadingTransition& Instance();
  // Makes it the scene-transition service.
  static void Install();

  void LoadScene(const std::string& sceneName) override;
  bool busy() const override { return phase_ != Phase::Idle; }
  Phase phase() const { return phase_; }
  // How much of the screen the fade covers now, 0 to 1.
  float alpha() const { return alpha_; }
  const std::string& target() const { return target_; }

  void Render() override;
  void SceneLoaded(const std::string& name) override;
  void Reset() override;

 private:
  Phase phase_ = Phase::Idle;
  float alpha_ = 0;
  std::string target_;
  int loadingFrames_ = 0;
};

}  // namespace engine
