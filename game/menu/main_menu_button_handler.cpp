/*
 * Gives a menu animal a tap area and turns taps on it into a level start. Start builds the button
 * as a child object, Update reports changes of its pressed state to the components on this object,
 * and OnClick reads the level and the kind from the MenuAnimalManager beside it. The kind travels
 * to the level through GameStateManager and the object armed by LoadPositionFromMenu.
 */
#include "game/menu/main_menu_button_handler.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/app/scene_list.h"
#include "game/common/sound_events.h"
#include "game/menu/level_start.h"
#include "game/menu/load_position_from_menu.h"
#include "game/menu/menu_animal_manager.h"
#include "game/menu/select_level.h"
#include "game/pictures/game_state_manager.h"

namespace zoravel {

ZV_COMPONENT(MainMenuButtonHandler) {
  t.field("buttonTemplate", &MainMenuButtonHandler::buttonTemplate);
  t.method("OnClick", &MainMenuButtonHandler::OnClick);
}

void MainMenuButtonHandler::Start() {
  engine::World& world = engine::World::Get();
  engine::Object* made = buttonTemplate.empty() ? nullptr : world.Instantiate(buttonTemplate, &transform());
  // Without a template, or if it cannot be made, a plain button with a fully transparent image
  // takes its place, on the same layer as the animal.
  if (!made) {
    made = world.CreateObject("Tap Area", &transform());
    made->layer = object().layer;
    made->AddComponent<engine::RectTransform>();
    made->AddComponent<engine::Image>()->color = engine::Color{1, 1, 1, 0};
    made->AddComponent<engine::Button>();
  }
  made->transform().SetLocalScale({1, 1, 1});
  button = made->GetComponent<engine::Button>();
  if (engine::Button* b = button.get()) {
    engine::Handle<MainMenuButtonHandler> self(this);
    b->AddListener([self] {
      if (MainMenuButtonHandler* me = self.get()) me->OnClick();
    });
  }
  auto* mine = GetComponent<engine::RectTransform>();
  auto* area = made->GetComponent<engine::RectTransform>();
  if (mine && area) {
    const engine::Rect r = mine->rect();
    // The area is 80 percent of the animal's own rectangle: 200 by 100 gives 160 by 80.
    area->sizeDelta = {0.8f * r.width, 0.8f * r.height};
  }
}

void MainMenuButtonHandler::Update() {
  engine::Button* b = button.get();
  const bool pressed = b && b->isPressed();
  // Messages go out only when the state changes, so holding a finger down sends one
  // "OnStartTapping" and lifting it one "OnStopTapping".
  if (pressed == wasPressed_) return;
  wasPressed_ = pressed;
  object().SendMessage(pressed ? "OnStartTapping" : "OnStopTapping", {}, true);
}

void MainMenuButtonHandler::OnClick() {
  MenuAnimalManager* animal = GetComponent<MenuAnimalManager>();
  if (!animal) return;
  // A finger that swiped the herd's page along is no tap on the animal it lifts over.
  for (engine::Transform* t = transform().parent(); t; t = t->parent())
    if (auto* carousel = t->object().GetComponent<SelectLevel>())
      if (carousel->touchMoved()) return;
  const std::string* level = nullptr;
  switch (animal->levelIdentifier) {
    case AnimalIdentifier::Level::Savana: level = &SceneList::savana; break;
    case AnimalIdentifier::Level::Dinosaurs: level = &SceneList::dinosaurs; break;
    case AnimalIdentifier::Level::Australia: level = &SceneList::australia; break;
    case AnimalIdentifier::Level::Pole: level = &SceneList::pole; break;
  }
  // A level value outside the four cases leaves the pointer null, and the tap then has no effect
  // and no sound.
  if (!level) return;
  SoundEvents::FireEvent(SoundEvent::Tap, &object(), false);
  // The kind and the waiting object must be in place before the level loads, because Place reads
  // them there. StartLevelFromMenu resets currentGameState, not selectedType.
  GameStateManager::Instance().selectedType = static_cast<int>(animal->animalIdentifier);
  LoadPositionFromMenu::Arm(*level);
  StartLevelFromMenu(*level);
}

}  // namespace zoravel
