#include "engine/services/fading_transition.h"

#include <algorithm>

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/draw.h"
#include "engine/services/usage_reporting.h"

namespace engine {

namespace {
// Above the renderer (30): the fade covers everything drawn in the frame, the interface too.
const bool registered = [] {
  World::Get().AddSystem(&FadingTransition::Instance(), 50);
  StartupHooks::Add([] { FadingTransition::Install(); });
  return true;
}();
}  // namespace

FadingTransition& FadingTransition::Instance() {
  static FadingTransition t;
  return t;
}

void FadingTransition::Install() { SceneTransition::Set(&Instance()); }

void FadingTransition::LoadScene(const std::string& name) {
  if (!Assets::Exists(Assets::ScenePath(name))) {
    Log::Error("LoadScene: the build has no scene \"", name, "\"; staying in \"", World::Get().activeSceneName(), "\"");
    return;
  }
  target_ = name;
  if (phase_ == Phase::Loading) {
    World::Get().LoadScene(name);  // the screen is dark already: the newest name wins
    return;
  }
  // Idle, or fading in: fade out (again) from where the fade stands.
  phase_ = Phase::FadingOut;
  Input::SetBlocked(true);
}

void FadingTransition::Render() {
  const float dt = Time::deltaTime;
  switch (phase_) {
    case Phase::Idle:
      return;
    case Phase::FadingOut:
      alpha_ = fadeOutSeconds > 0 ? std::min(1.0f, alpha_ + dt / fadeOutSeconds) : 1.0f;
      if (alpha_ >= 1) {
        phase_ = Phase::Loading;
        loadingFrames_ = 0;
        World::Get().LoadScene(target_);  // at the end of this frame
      }
      break;
    case Phase::Loading:
      // The load failed (a broken scene file): come back to what is there.
      if (++loadingFrames_ > 2) phase_ = Phase::FadingIn;
      break;
    case Phase::FadingIn:
      alpha_ = fadeInSeconds > 0 ? std::max(0.0f, alpha_ - dt / fadeInSeconds) : 0.0f;
      if (alpha_ <= 0) {
        phase_ = Phase::Idle;
        Input::SetBlocked(false);
      }
      break;
  }
  if (alpha_ > 0) {
    Draw::SetViewport(nullptr);
    Draw::FullView({color.r, color.g, color.b, color.a * alpha_});
  }
}

void FadingTransition::SceneLoaded(const std::string&) {
  if (phase_ == Phase::Loading) phase_ = Phase::FadingIn;
}

void FadingTransition::Reset() {
  if (phase_ != Phase::Idle) Input::SetBlocked(false);
  phase_ = Phase::Idle;
  alpha_ = 0;
  target_.clear();
}

}  // namespace engine
