/*
 * Finds the animal's figure at start and tints it white, unless it is already opaque black; the
 * tap messages are only logged.
 */
#include "game/menu/menu_animal_manager.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"

namespace zoravel {

ZV_COMPONENT(MenuAnimalManager) {
  t.field("levelIdentifier", &MenuAnimalManager::levelIdentifier);
  t.field("animalIdentifier", &MenuAnimalManager::animalIdentifier);
  t.field("mainColor", &MenuAnimalManager::mainColor);
  t.method("OnStartTapping", &MenuAnimalManager::OnStartTapping);
  t.method("OnStopTapping", &MenuAnimalManager::OnStopTapping);
}

void MenuAnimalManager::Start() {
  skeletonGraphic = GetComponent<engine::SkeletonGraphic>();
  SetColored(true);
}

void MenuAnimalManager::SetColored(bool colored) {
  colored_ = colored;
  // Passing false records the state and leaves the tint alone.
  if (!colored) return;
  engine::SkeletonGraphic* figure = skeletonGraphic.get();
  if (!figure) return;
  const engine::Color c = figure->color;
  // Alpha counts too: {0, 0, 0, 0.5} is whitened. Whichever component starts first, a figure that
  // MenuAnimalShadow turns black ends up black.
  const bool black = c.r == 0 && c.g == 0 && c.b == 0 && c.a == 1;
  if (!black) figure->color = engine::Color::white();
}

void MenuAnimalManager::OnStartTapping() { engine::Log::Info("startTapping"); }
void MenuAnimalManager::OnStopTapping() { engine::Log::Info("stopTapping"); }

}  // namespace zoravel
