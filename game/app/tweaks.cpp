/*
 * Draws one button per boolean flag and flips the stored preference when it is pressed. Each label
 * is read back from Preferences on every draw, so it shows the current value, while booleanFlags
 * carries the defaults and the screen order. Both components store the defaults through the same
 * static helper.
 */
#include "game/app/tweaks.h"

#include "engine/core/registry.h"
#include "engine/input/screen.h"
#include "engine/render/gui.h"
#include "game/app/preferences.h"
#include "game/app/scene_list.h"
#include "game/app/scene_loader.h"
#include "game/app/tweak_list.h"

namespace zoravel {

ZV_COMPONENT(Tweaks) { t.method("OnBackMainMenu", &Tweaks::OnBackMainMenu); }
ZV_COMPONENT(TweakDefaults) {}

void Tweaks::Start() { WriteDefaults(); }

void Tweaks::OnGUI() {
  using engine::Gui;
  // A copy, so the larger font stays out of the shared skin.
  engine::GuiStyle style = Gui::skin().button;
  style.fontSize = 28;
  const int w = engine::Screen::width, h = engine::Screen::height;
  // Both areas start at the middle of the screen and may run past its edges, as laid out.
  Gui::BeginArea({static_cast<float>(w / 2), static_cast<float>(h / 3), 600, 100});
  if (Gui::LayoutButton("Back Main Menu", style)) OnBackMainMenu();
  Gui::EndArea();
  Gui::BeginArea({static_cast<float>(w / 2), static_cast<float>(h / 2), 600, 600});
  // A press changes the preference and not booleanFlags, so the list stays intact while it is
  // walked.
  for (const auto& [key, value] : booleanFlags)
    if (Gui::LayoutButton(ButtonLabel(key), style)) OnToggle(key);
  Gui::EndArea();
}

void Tweaks::WriteDefaults() {
  booleanFlags = TweakList::Defaults();
  StoreDefaults();
}

// Reads the list directly instead of booleanFlags, so TweakDefaults needs no Tweaks instance.
void Tweaks::StoreDefaults() {
  for (const auto& [key, value] : TweakList::Defaults()) Preferences::SetDefaultBool(key, value);
}

std::string Tweaks::ButtonLabel(const std::string& key) { return key + ": " + Preferences::GetBoolString(key); }

void Tweaks::OnBackMainMenu() { SceneLoader::LoadScene(SceneList::mainMenu); }

void Tweaks::OnToggle(const std::string& key) { Preferences::Toggle(key); }

void TweakDefaults::Awake() { Tweaks::StoreDefaults(); }

}  // namespace zoravel
