// The bubbles of the sea creatures: a copy of a particle effect template put under the creature at
// a local position. A missing template is one log line and no copy.
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/math/vec.h"
#include "engine/render/particle_system.h"

namespace zoravel {

// The copy's particle system, or nullptr (logged) when the template is missing or has none.
engine::ParticleSystem* MakeCreatureBubbles(engine::Component& owner, const std::string& templateName,
                                            engine::Vec3 localPosition);

}  // namespace zoravel
