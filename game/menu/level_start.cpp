/*
 * Resets the shared current game state first, then asks for the scene by name.
 */
#include "game/menu/level_start.h"

#include "game/app/scene_loader.h"
#include "game/pictures/game_state_manager.h"

namespace zoravel {

void StartLevelFromMenu(const std::string& sceneName) {
  GameStateManager::Instance().currentGameState.reset();
  SceneLoader::LoadScene(sceneName);
}

}  // namespace zoravel
