/*
 * Puts the parental gate between a click and a store page. Awake schedules one search for the
 * gate, and each click hands its link function to ThroughTheGate, which wraps it in the gate's
 * success callback.
 */
#include "game/grownup/more_apps_manager.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/grownup/app_links.h"

namespace zoravel {

ZV_COMPONENT(MoreAppsManager) {
  t.method("FindGate", &MoreAppsManager::FindGate);
  t.method("OnPebblefinClicked", &MoreAppsManager::OnPebblefinClicked);
  t.method("OnMossbloomClicked", &MoreAppsManager::OnMossbloomClicked);
  t.method("OnFizzcupClicked", &MoreAppsManager::OnFizzcupClicked);
}

void MoreAppsManager::Awake() { Invoke("FindGate", 0.1f); }

void MoreAppsManager::FindGate() {
  // Nothing here repeats the search, so if the gate is absent at this moment the handle stays
  // empty.
  if (engine::Object* manager = engine::World::Get().Find("Parent Gate(Clone)/Manager"))
    parentalGate = manager->GetComponent<ParentalGate>();
}

void MoreAppsManager::ThroughTheGate(void (*open)()) {
  ParentalGate* gate = parentalGate.get();
  if (!gate) return;  // not found (yet): nothing leads out of the game
  // The callback captures only the function pointer, not this component, so it stays valid if the
  // component goes first.
  gate->Show([open](bool success) {
    if (success) open();
  });
}

void MoreAppsManager::OnPebblefinClicked() { ThroughTheGate(&AppLinks::OpenPebblefinItune); }
void MoreAppsManager::OnMossbloomClicked() { ThroughTheGate(&AppLinks::OpenMossbloomStore); }
void MoreAppsManager::OnFizzcupClicked() { ThroughTheGate(&AppLinks::OpenFizzcupStore); }

}  // namespace zoravel
