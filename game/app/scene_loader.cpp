/*
 * Hands the scene name unchanged to the engine's transition service, without checking it.
 */
#include "game/app/scene_loader.h"

#include "engine/services/scene_transition.h"

namespace zoravel {

void SceneLoader::LoadScene(const std::string& sceneName) { engine::SceneTransition::Get().LoadScene(sceneName); }

}  // namespace zoravel
