/*
 * Connects the scene's buttons, bound by method name, to scene loads, outside links and the
 * parental gate. Start must have run before the gated buttons can work, since it fills
 * parentalGateScript. The gated handlers hand the gate either a scene to open or a callback that
 * receives the result, while the others act straight away. All of them end in Tap, whether or not
 * the action could be carried out.
 */
#include "game/menu/button_events.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/app/scene_list.h"
#include "game/app/scene_loader.h"
#include "game/common/sound_events.h"
#include "game/grownup/app_links.h"
#include "game/menu/level_start.h"

namespace zoravel {

ZV_COMPONENT(ButtonEvents) {
  t.method("OnGameButtonClicked", &ButtonEvents::OnGameButtonClicked);
  t.method("OnDinosaursButtonClicked", &ButtonEvents::OnDinosaursButtonClicked);
  t.method("OnGalleryButtonClicked", &ButtonEvents::OnGalleryButtonClicked);
  t.method("OnHomeButtonClicked", &ButtonEvents::OnHomeButtonClicked);
  t.method("OnParentsClicked", &ButtonEvents::OnParentsClicked);
  t.method("OnMoreAppsButtonClicked", &ButtonEvents::OnMoreAppsButtonClicked);
  t.method("HandleOpenPebblefinItunes", &ButtonEvents::HandleOpenPebblefinItunes);
  t.method("OnRateAppButtonClicked", &ButtonEvents::OnRateAppButtonClicked);
  t.method("OnSupportButtonClicked", &ButtonEvents::OnSupportButtonClicked);
  t.method("OnThanksButtonClicked", &ButtonEvents::OnThanksButtonClicked);
  t.method("OnPolicyButtonClicked", &ButtonEvents::OnPolicyButtonClicked);
  t.method("OnFacebookButtonClicked", &ButtonEvents::OnFacebookButtonClicked);
  t.method("OnTwitterButtonClicked", &ButtonEvents::OnTwitterButtonClicked);
  t.method("OnMailButtonClicked", &ButtonEvents::OnMailButtonClicked);
  t.method("OnSiteButtonClicked", &ButtonEvents::OnSiteButtonClicked);
}

void ButtonEvents::Start() {
  // Each step may come up empty: the prefab, its "Manager" child or the ParentalGate on that
  // child. The handle then stays unset, and the gated handlers play only their sound.
  if (engine::Object* gate = engine::World::Get().Instantiate("Parent Gate"))
    if (engine::Transform* manager = gate->transform().Find("Manager"))
      parentalGateScript = manager->object().GetComponent<ParentalGate>();
  if (!parentalGateScript) engine::Log::Warn("ButtonEvents: no parental gate; the grown-ups' buttons do nothing");
}

// The sound is fired with this component's object, so the handlers count on that object still
// being there after their action, scene loads included.
void ButtonEvents::Tap() { SoundEvents::FireEvent(SoundEvent::Tap, &object(), false); }

void ButtonEvents::OnGameButtonClicked() {
  // Goes through StartLevelFromMenu, which drops any saved state before loading, so the level does
  // not open from a gallery picture.
  StartLevelFromMenu(SceneList::savana);
  Tap();
}

void ButtonEvents::OnDinosaursButtonClicked() {
  StartLevelFromMenu(SceneList::dinosaurs);
  Tap();
}

void ButtonEvents::OnGalleryButtonClicked() {
  // Loads directly, without the reset of the game state that the level buttons make.
  SceneLoader::LoadScene(SceneList::gallery);
  Tap();
}

void ButtonEvents::OnHomeButtonClicked() {
  SceneLoader::LoadScene(SceneList::mainMenu);
  Tap();
}

void ButtonEvents::OnParentsClicked() {
  // Here the gate gets the scene's name instead of a callback, so this class does not hear how the
  // question went.
  if (ParentalGate* gate = parentalGateScript.get()) gate->Show(SceneList::credits);
  Tap();
}

void ButtonEvents::OnMoreAppsButtonClicked() {
  if (ParentalGate* gate = parentalGateScript.get()) {
    // The answer may come long after this call, so the callback keeps a handle and does nothing if
    // the component has gone by then.
    engine::Handle<ButtonEvents> self(this);
    gate->Show([self](bool success) {
      if (ButtonEvents* me = self.get()) me->HandleOpenPebblefinItunes(success);
    });
  }
  Tap();
}

// Receives the gate's result; on false no page is opened.
void ButtonEvents::HandleOpenPebblefinItunes(bool success) {
  if (success) AppLinks::OpenPebblefinItune();
}

void ButtonEvents::OnRateAppButtonClicked() {
  AppLinks::OpenRateThisApp();
  Tap();
}

void ButtonEvents::OnSupportButtonClicked() {
  AppLinks::OpenMail();
  Tap();
}

void ButtonEvents::OnThanksButtonClicked() {
  AppLinks::OpenThanks();
  Tap();
}

void ButtonEvents::OnPolicyButtonClicked() {
  AppLinks::OpenPrivacyPolicy();
  Tap();
}

void ButtonEvents::OnFacebookButtonClicked() {
  AppLinks::OpenFacebook();
  Tap();
}

void ButtonEvents::OnTwitterButtonClicked() {
  AppLinks::OpenTwitter();
  Tap();
}

void ButtonEvents::OnMailButtonClicked() {
  // Opens the same mail link as OnSupportButtonClicked.
  AppLinks::OpenMail();
  Tap();
}

void ButtonEvents::OnSiteButtonClicked() {
  AppLinks::OpenPebblefinSite();
  Tap();
}

}  // namespace zoravel
