// The grand finale: when the whole herd stands stacked on the boat, the level celebrates. Each
// component sits on the finale object next to the stack counter, answers "OnAllAnimalsStacked" on
// its own and keeps its own delays:
//   t = 0   animals and boat freeze and cheer, panning off, celebration sound, level won stored,
//           the sky turns to sunset and the clouds fade, the weather stops, the buttons vanish,
//           the camera glides to the boat
//   t = 2 s confetti bursts (a bang for every new burst), the sun bounces up
//   t = 5 s the finale picture is taken
#pragma once

#include <string>
#include <vector>

#include "engine/core/field_codec.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/math/vec.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/tween/ease.h"
#include "engine/ui/canvas.h"

namespace zoravel {

class AnimalState;
class AnimalSoundManager;
class BoatState;

// On every animal that takes part: frozen out of dragging for the finale.
class GrandFinaleHandler : public engine::Component {
 public:
  void OnGrandFinale();
};

class AnimalsFinalAnimation : public engine::Component {
 public:
  std::string finalAnimation = "happy";
  std::string blinkingFinalAnimation = "happy";
  std::vector<engine::Handle<GrandFinaleHandler>> animals;
  std::vector<engine::Handle<AnimalState>> animalsSavana;
  std::vector<engine::Handle<AnimalSoundManager>> animalSoundManagers;
  std::vector<engine::Handle<BoatState>> boats;

  void Start() override;
  void OnAllAnimalsStacked();
};

class ConfettiFinale : public engine::Component {
 public:
  float delay = 2;
  engine::Handle<engine::Camera> mainCamera;
  engine::TemplateRef confettiTemplate;

  void OnAllAnimalsStacked() { Invoke("ShowConfetti", delay); }
  void ShowConfetti();
};

class SetLevelWonGlobal : public engine::Component {
 public:
  std::string value = "savana";
  static inline const std::string SetLevelWonGlobalKey = "SetLevelWonGlobalKey";
  void OnAllAnimalsStacked();
};

class SkyFinalAnimation : public engine::Component {
 public:
  engine::Handle<engine::Camera> mainCamera;
  std::string initialColorInHex = "#320030FF";
  std::string finalColorInHex = "#FF7B03FF";
  engine::Color initialColor, finalColor;
  float duration = 5;
  static constexpr float smoothness = 0.02f;
  engine::Handle<engine::Object> clouds;
  float cloudsDuration = 8;

  void Start() override;
  void OnAllAnimalsStacked();

 private:
  engine::Routine LerpColor();
};

class SoundFinalAnimation : public engine::Component {
 public:
  void OnAllAnimalsStacked();
};

class SunFinalAnimation : public engine::Component {
 public:
  engine::Handle<engine::Camera> mainCamera;
  engine::Handle<engine::Object> sun;
  int sunY = 3;
  int sunXDifferenceWithCenter = 4;
  float animationDuration = 5;
  engine::Ease ease = engine::Ease::InOutBounce;
  bool InDebug = false;

  void Start() override;
  void OnAllAnimalsStacked();
  void SunRise();
};

class TakeScreenshotForFinale : public engine::Component {
 public:
  engine::Handle<engine::Object> boat;
  engine::Handle<engine::Camera> mainCamera;
  float delay = 5;
  engine::Handle<engine::Canvas> ui;

  void Start() override;
  void OnAllAnimalsStacked();
  void TakeScreenshot();
};

// On the confetti effect: tells when its particle system gives birth to new particles.
class ParticleLifetimeEvents : public engine::Component {
 public:
  void Awake() override;
  void LateUpdate() override;

 private:
  engine::Handle<engine::ParticleSystem> system_;
  float shortestAge_ = 3.4e38f;
};

class ConfettiExplosionsEventHandler : public engine::Component {
 public:
  void OnParticleWasBorn();
};

class MoveToAnotherScene : public engine::Component {
 public:
  float delay = 10;
  void LoadAnotherScene();
};

}  // namespace zoravel
