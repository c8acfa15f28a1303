/*
 * Quiets the weather through two optional switches, then asks SceneLoader for the main menu.
 */
#include "game/app/ui_manager.h"

#include "engine/core/registry.h"
#include "game/app/scene_list.h"
#include "game/app/scene_loader.h"

namespace zoravel {

ZV_COMPONENT(UIManager) { t.method("LoadHome", &UIManager::LoadHome); }

void UIManager::LoadHome() {
  // Calling an empty std::function throws, hence the test before each call.
  if (WeatherSwitches::setLightning) WeatherSwitches::setLightning(false);
  if (WeatherSwitches::setPrecipitationNone) WeatherSwitches::setPrecipitationNone();
  SceneLoader::LoadScene(SceneList::mainMenu);
}

}  // namespace zoravel
