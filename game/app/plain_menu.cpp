/*
 * Turns menu clicks into scene changes: each handler passes a fixed SceneList name to SceneLoader,
 * which starts the transition, and no state is kept here.
 */
#include "game/app/plain_menu.h"

#include "engine/core/registry.h"
#include "game/app/scene_list.h"
#include "game/app/scene_loader.h"

namespace zoravel {

ZV_COMPONENT(PlainMenu) {
  t.method("OnSavanaButtonClicked", &PlainMenu::OnSavanaButtonClicked);
  t.method("OnGalleryButtonClicked", &PlainMenu::OnGalleryButtonClicked);
}

void PlainMenu::OnSavanaButtonClicked() { SceneLoader::LoadScene(SceneList::savana); }
void PlainMenu::OnGalleryButtonClicked() { SceneLoader::LoadScene(SceneList::gallery); }

}  // namespace zoravel
