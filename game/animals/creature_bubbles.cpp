/*
 * Checks that a particle template loads, copies it under the creature and returns the copy's
 * particle system. Each failure ends in nullptr, so callers must test the result.
 */
#include "game/animals/creature_bubbles.h"

#include "engine/core/log.h"
#include "engine/core/scene_file.h"
#include "engine/core/world.h"

namespace zoravel {

engine::ParticleSystem* MakeCreatureBubbles(engine::Component& owner, const std::string& templateName,
                                            engine::Vec3 localPosition) {
  engine::Object& o = owner.object();
  if (!engine::SceneFile::LoadTemplate(templateName)) {
    engine::Log::Warn(owner.typeName(), " on \"", o.name, "\": no template \"", templateName, "\"; no bubbles");
    return nullptr;
  }
  engine::Object* copy = engine::World::Get().Instantiate(templateName, &o.transform());
  if (!copy) return nullptr;  // a broken template, already logged
  // Set relative to the creature, so the bubbles follow it as it moves.
  copy->transform().SetLocalPosition(localPosition);
  auto* ps = copy->GetComponentInChildren<engine::ParticleSystem>(true);
  // The copy itself stays under the creature even when no particle system is found.
  if (!ps)
    engine::Log::Warn(owner.typeName(), " on \"", o.name, "\": template \"", templateName,
                      "\" has no particle system; no bubbles");
  return ps;
}

}  // namespace zoravel
