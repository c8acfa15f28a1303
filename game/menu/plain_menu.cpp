#include "game/menu/plain_menu.h"

#include "engine/core/registry.h"
#include "game/app/scene_list.h"
#include "game/app/scene_loader.h"
#include "game/pictures/game_state_manager.h"

namespace zoravel {

ZV_COMPONENT(PlainMenu) {
  t.method("OnSavanaButtonClicked", &PlainMenu::OnSavanaButtonClicked);
  t.method("OnGalleryButtonClicked", &PlainMenu::OnGalleryButtonClicked);
}

namespace {
// A level started from the menu starts as designed, whatever picture the gallery opened before.
void StartLevel(const std::string& name) {
  GameStateManager::Instance().currentGameState.reset();
  SceneLoader::LoadScene(name);
}
}  // namespace

void PlainMenu::OnSavanaButtonClicked() { StartLevel(SceneList::savana); }
void PlainMenu::OnGalleryButtonClicked() { SceneLoader::LoadScene(SceneList::gallery); }

}  // namespace zoravel
