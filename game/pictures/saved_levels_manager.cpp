/*
 * Turns a gallery frame number into a loaded level. The number becomes a slot key, the slot leads
 * to a saved state file, and the meta record in that state names the level. The lookup also leaves
 * the loaded state in GameStateManager's currentGameState, so it has to come before the scene
 * change. When a step of the chain finds nothing, the current scene stays.
 */
#include "game/pictures/saved_levels_manager.h"

#include "engine/core/log.h"
#include "engine/core/project.h"
#include "engine/core/registry.h"
#include "game/app/scene_list.h"
#include "game/app/scene_loader.h"
#include "game/pictures/game_state_manager.h"
#include "game/pictures/game_storage.h"
#include "game/pictures/storage_keys.h"

namespace zoravel {

ZV_COMPONENT(SavedLevelsManager) {}

bool SavedLevelsManager::IsKnownLevel(const std::string& name) {
  const bool level = name == SceneList::savana || name == SceneList::dinosaurs || name == SceneList::australia ||
                     name == SceneList::pole;
  // A level of a later release that this build does not hold is not opened either.
  return level && engine::Project::Get().HasScene(name);
}

std::optional<ObjectSituation> SavedLevelsManager::MetaSituation(int frameNumber) {
  const std::string key = StorageKeys::keyForNumber(frameNumber);
  auto& storage = GameStorage::Instance();
  if (!storage.thereIsAPicture(key)) return std::nullopt;
  auto path = storage.gameStatePathAtKey(key);
  auto& manager = GameStateManager::Instance();
  if (!path) {
    // A picture can be kept without its saved scene; the state loaded for an earlier frame must
    // not stay current then.
    manager.currentGameState.reset();
    return std::nullopt;
  }
  manager.LoadGameStateAtPath(*path);
  if (!manager.currentGameState) return std::nullopt;
  const ObjectSituation* meta = manager.currentGameState->positions.Find(GameState::kMetaKey);
  if (!meta) return std::nullopt;
  return *meta;
}

void SavedLevelsManager::GoToSavedScene(int frameNumber) {
  auto meta = MetaSituation(frameNumber);
  if (!meta) {
    engine::Log::Warn("gallery frame ", frameNumber, " has no saved scene to reopen");
    return;
  }
  // The name was read from a file, so it is checked before it reaches the loader.
  if (!IsKnownLevel(meta->level)) {
    engine::Log::Warn("gallery frame ", frameNumber, " names \"", meta->level, "\", which is not a level: not opened");
    return;
  }
  SceneLoader::LoadScene(meta->level);
}

}  // namespace zoravel
