#include "game/app/tweaks.h"

#include "engine/core/registry.h"
#include "game/app/preferences.h"
#include "game/app/scene_list.h"
#include "game/app/scene_loader.h"
#include "game/app/tweak_list.h"

namespace zoravel {

ZV_COMPONENT(Tweaks) { t.method("OnBackMainMenu", &Tweaks::OnBackMainMenu); }
ZV_COMPONENT(TweakDefaults) {}

void Tweaks::Start() { WriteDefaults(); }

void Tweaks::WriteDefaults() {
  booleanFlags = TweakList::Defaults();
  StoreDefaults();
}

void Tweaks::StoreDefaults() {
  for (const auto& [key, value] : TweakList::Defaults()) Preferences::SetDefaultBool(key, value);
}

std::string Tweaks::ButtonLabel(const std::string& key) { return key + ": " + Preferences::GetBoolString(key); }

void Tweaks::OnBackMainMenu() { SceneLoader::LoadScene(SceneList::mainMenu); }

void Tweaks::OnToggle(const std::string& key) { Preferences::Toggle(key); }

void TweakDefaults::Awake() { Tweaks::StoreDefaults(); }

}  // namespace zoravel
