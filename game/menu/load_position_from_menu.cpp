/*
 * Carries the choice of an animal across a scene change. Arm leaves a waiting object behind,
 * Update checks each frame whether the awaited level is active, and Place then reads the kind from
 * GameStateManager and moves the camera and the boat.
 */
#include "game/menu/load_position_from_menu.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/animals/animal_identifier.h"
#include "game/pictures/game_state_manager.h"

namespace zoravel {

ZV_COMPONENT(LoadPositionFromMenu) {}

void LoadPositionFromMenu::Arm(const std::string& level) {
  engine::World& world = engine::World::Get();
  engine::Object* o = world.Find("LoadPositionFromMenu");
  if (!o) {
    o = world.CreateObject("LoadPositionFromMenu");
    // Loading the level would otherwise destroy the object before it could place anything. A later
    // Arm finds it again and only changes the level.
    world.DontDestroyOnLoad(o);
  }
  auto* placer = o->GetComponent<LoadPositionFromMenu>();
  if (!placer) placer = o->AddComponent<LoadPositionFromMenu>();
  placer->level = level;
}

void LoadPositionFromMenu::Update() {
  if (engine::World::Get().activeSceneName() != level) return;
  Place();
  // Done after a single try, whether or not Place found an animal.
  engine::World::Get().Destroy(&object());
}

bool LoadPositionFromMenu::Place() {
  GameStateManager& manager = GameStateManager::Instance();
  const int chosen = manager.selectedType;
  if (chosen == static_cast<int>(AnimalIdentifier::Type::Unnamed)) return false;
  if (!mainCamera) mainCamera = engine::Camera::main();
  if (!boat) boat = engine::World::Get().Find("Boat");
  bool found = false;
  float x = 0;
  for (AnimalIdentifier* animal : engine::World::Get().FindObjectsOfType<AnimalIdentifier>()) {
    if (static_cast<int>(animal->type) != chosen) continue;
    x = animal->transform().position().x;  // with several, the last one found
    found = true;
  }
  if (found) {
    for (engine::Object* o : {mainCamera ? &mainCamera->object() : nullptr, boat.get()}) {
      if (!o) continue;
      engine::Vec3 p = o->transform().position();
      // Only x changes: a camera at (0, 1, -10) and an animal at x = 42 give (42, 1, -10).
      o->transform().SetPosition({x, p.y, p.z});
    }
  } else {
    engine::Log::Info("LoadPositionFromMenu: no animal of kind " + std::to_string(chosen) + " here; the level starts as designed");
  }
  // Cleared even when nothing was found, so the choice cannot affect a later level.
  manager.selectedType = static_cast<int>(AnimalIdentifier::Type::Unnamed);
  return found;
}

}  // namespace zoravel
