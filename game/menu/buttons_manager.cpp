/*
 * Steps a counter, state, through 0, 1, 2 and back to 0 on each camera press, and switches five
 * buttons on or off at two of those steps.
 */
#include "game/menu/buttons_manager.h"

#include "engine/core/registry.h"

namespace zoravel {

ZV_COMPONENT(ButtonsManager) {
  t.field("rainButton", &ButtonsManager::rainButton);
  t.field("cloudButton", &ButtonsManager::cloudButton);
  t.field("stormButton", &ButtonsManager::stormButton);
  t.field("hailButton", &ButtonsManager::hailButton);
  t.field("snowButton", &ButtonsManager::snowButton);
  t.method("ButtonCameraDidPress", &ButtonsManager::ButtonCameraDidPress);
  t.method("enableAll", &ButtonsManager::enableAll);
  t.method("disableAll", &ButtonsManager::disableAll);
  t.method("takeAPicture", &ButtonsManager::takeAPicture);
}

void ButtonsManager::Start() {
  takeScreenshot = GetComponent<TakeScreenshot>();
  disableAll();
}

void ButtonsManager::SetAll(bool shown) {
  // Buttons not set in the scene are skipped.
  for (const auto& b : {rainButton, cloudButton, stormButton, hailButton, snowButton})
    if (engine::Object* o = b.get()) o->SetActive(shown);
}

// Neither of these two touches state, so calling them from the scene does not change what the next
// camera press does.
void ButtonsManager::enableAll() { SetAll(true); }
void ButtonsManager::disableAll() { SetAll(false); }

void ButtonsManager::ButtonCameraDidPress() {
  switch (state) {
    case 0:
      state = 1;
      enableAll();
      break;
    // Moves only the counter, so the buttons stay visible until the next press.
    case 1:
      state = 2;
      break;
    // Takes 2 and any other value, so an unexpected state also ends at 0 with the buttons hidden.
    default:
      state = 0;
      disableAll();
      break;
  }
}

}  // namespace zoravel
