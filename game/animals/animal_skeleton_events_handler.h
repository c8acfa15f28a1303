// Bubbles from the mouth: when the animal's animation reaches the event named openMouthEventName,
// the animal's own copy of the bubbles effect moves to the object tagged "Mouth" and plays.
// An animal without a mouth, or without a bubbles template, simply makes no bubbles.
#pragma once

#include <string>

#include "engine/core/field_codec.h"
#include "engine/core/object.h"
#include "engine/render/particle_system.h"

namespace zoravel {

class AnimalSkeletonEventsHandler : public engine::Component {
 public:
  static constexpr float kBubblesScale = 1.2f;

  std::string openMouthEventName;  // scene-settable, e.g. "open_mouth"
  engine::TemplateRef bubbles;     // scene-settable: a template with a particle system
  engine::Handle<engine::ParticleSystem> workingBubbles;
  engine::Handle<engine::Object> mouth;

  void Start() override;
  // One animation event of the figure.
  void OnAnimationEvent(const std::string& name);
};

}  // namespace zoravel
