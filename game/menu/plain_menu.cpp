/*
 * Turns each menu button's call into a scene load. The four level buttons pass through StartLevel,
 * which clears the shared game state first, while the gallery button loads its scene directly and
 * leaves that state as it is.
 */
#include "game/menu/plain_menu.h"

#include "engine/core/registry.h"
#include "game/app/scene_list.h"
#include "game/app/scene_loader.h"
#include "game/pictures/game_state_manager.h"

namespace zoravel {

// These strings are the names the methods are registered under, so whatever calls by name depends
// on them.
ZV_COMPONENT(PlainMenu) {
  t.method("OnSavanaButtonClicked", &PlainMenu::OnSavanaButtonClicked);
  t.method("OnDinosaursButtonClicked", &PlainMenu::OnDinosaursButtonClicked);
  t.method("OnAustraliaButtonClicked", &PlainMenu::OnAustraliaButtonClicked);
  t.method("OnPoleButtonClicked", &PlainMenu::OnPoleButtonClicked);
  t.method("OnGalleryButtonClicked", &PlainMenu::OnGalleryButtonClicked);
}

namespace {
// A level started from the menu starts as designed, whatever picture the gallery opened before.
void StartLevel(const std::string& name) {
  // Cleared before the load is requested, so the level cannot pick up the old state however early
  // it looks.
  GameStateManager::Instance().currentGameState.reset();
  SceneLoader::LoadScene(name);
}
}  // namespace

void PlainMenu::OnSavanaButtonClicked() { StartLevel(SceneList::savana); }
void PlainMenu::OnDinosaursButtonClicked() { StartLevel(SceneList::dinosaurs); }
void PlainMenu::OnAustraliaButtonClicked() { StartLevel(SceneList::australia); }
void PlainMenu::OnPoleButtonClicked() { StartLevel(SceneList::pole); }
void PlainMenu::OnGalleryButtonClicked() { SceneLoader::LoadScene(SceneList::gallery); }

}  // namespace zoravel
