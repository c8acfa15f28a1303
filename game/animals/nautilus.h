// The nautilus glides to and fro along the sea floor and breathes out bubbles when its animation
// squeezes it.
//
// NautilusMoving: starts x_offset to one side of where it was placed (the right when
// startsGoingToLeft, so that it first moves left) and glides to the other side and back in
// `duration` seconds each way, for ever. It takes "OnStartTapping" and "OnStopTapping" without
// reacting.
// NautilusEventsHandler: a copy of the particle template "BubblesNautilus" at bubblesPosition under
// the nautilus plays at every animation event named squeezeEventName.
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/math/vec.h"
#include "engine/render/particle_system.h"
#include "engine/tween/tween.h"

namespace zoravel {

class NautilusMoving : public engine::Component {
 public:
  float x_offset = 1;
  float duration = 4;
  bool startsGoingToLeft = true;
  engine::Vec3 startingPosition;
  engine::Vec3 endingPosition;
  engine::Sequence sequence;

  void Start() override;
  void OnDestroy() override;
  void OnStartTapping() {}
  void OnStopTapping() {}
};

class NautilusEventsHandler : public engine::Component {
 public:
  static constexpr const char* kBubblesTemplate = "BubblesNautilus";

  std::string squeezeEventName;  // scene-set
  engine::Handle<engine::ParticleSystem> bubbles;
  engine::Vec3 bubblesPosition{0.7f, -0.5f, 0};

  void Start() override;
  // One animation event of the nautilus's figure.
  void OnAnimationEvent(const std::string& name);
};

}  // namespace zoravel
