/*
 * Sends each button's click to SceneLoader with a name from SceneList, so both changes go through
 * the transition service and its fade instead of switching the world directly.
 */
#include "game/app/fake_level_buttons.h"

#include "engine/core/registry.h"
#include "game/app/scene_list.h"
#include "game/app/scene_loader.h"

namespace zoravel {

ZV_COMPONENT(FakeLevelButtons) {
  t.method("OnGoToLevel1ButtonClicked", &FakeLevelButtons::OnGoToLevel1ButtonClicked);
  t.method("OnGoToLevel2ButtonClicked", &FakeLevelButtons::OnGoToLevel2ButtonClicked);
}

void FakeLevelButtons::OnGoToLevel1ButtonClicked() { SceneLoader::LoadScene(SceneList::fakeLevel1); }
void FakeLevelButtons::OnGoToLevel2ButtonClicked() { SceneLoader::LoadScene(SceneList::mainMenu); }

}  // namespace zoravel
