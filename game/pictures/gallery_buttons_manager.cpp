/*
 * Handles the gallery's button presses and its delete mode. A trash press switches the frames at
 * once, while state passes through Transition for 1.5 s until a delayed call settles it, which
 * keeps a second press from switching the frames halfway. LateUpdate repaints the trash button
 * from highlighted_, a flag set by presses and separate from state. The scene loading helper
 * enters the same mode by itself when the storage is full.
 */
#include "game/pictures/gallery_buttons_manager.h"

#include <vector>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/selectable.h"
#include "game/app/scene_list.h"
#include "game/app/scene_loader.h"
#include "game/common/sound_events.h"
#include "game/pictures/game_state_manager.h"
#include "game/pictures/game_storage.h"
#include "game/pictures/picture_manager.h"

namespace zoravel {

ZV_COMPONENT(GalleryButtonsManager) {
  t.field("selectedSprite", &GalleryButtonsManager::selectedSprite);
  t.method("OnHomeButtonClicked", &GalleryButtonsManager::OnHomeButtonClicked);
  t.method("OnTrashButtonClicked", &GalleryButtonsManager::OnTrashButtonClicked);
  t.method("ResetToTrashMode", &GalleryButtonsManager::ResetToTrashMode);
  // The method names here match the strings passed to Invoke, so a rename has to cover both.
  t.method("GoToTrashMode", &GalleryButtonsManager::GoToTrashMode);
  t.method("GoToNormalMode", &GalleryButtonsManager::GoToNormalMode);
}

ZV_COMPONENT(GallerySceneLoadingManager) {
  t.method("GoInTrashModeIfNeeded", &GallerySceneLoadingManager::GoInTrashModeIfNeeded);
}

namespace {
// The frames on the wall: every active PictureManager below "Pictures".
std::vector<PictureManager*> Frames() {
  engine::Object* pictures = engine::World::Get().Find("Pictures");
  if (!pictures) {
    engine::Log::Warn("no \"Pictures\" in the gallery: no frames to switch");
    return {};
  }
  return pictures->GetComponentsInChildren<PictureManager>();
}
}  // namespace

void GalleryButtonsManager::OnHomeButtonClicked() {
  // Cleared before the scene change, so that no snapshot stays armed for the next level.
  GameStateManager::Instance().currentGameState.reset();
  SceneLoader::LoadScene(SceneList::mainMenu);
  SoundEvents::FireEvent(SoundEvent::Tap, &object(), false);
}

void GalleryButtonsManager::OnTrashButtonClicked(engine::Object* pressed) {
  SoundEvents::FireEvent(SoundEvent::Tap, &object(), false);
  button = pressed;
  // The sound and the remembered button come first, so they happen even for a press that is
  // otherwise ignored: after a press at 0 s, one at 1 s only does those two.
  if (state == State::Transition) return;
  for (PictureManager* frame : Frames()) {
    if (frame->state == PictureManager::State::Trash)
      frame->NormalMode();
    else
      frame->TrashMode();
  }
  auto* selectable = pressed ? pressed->GetComponent<engine::Selectable>() : nullptr;
  if (state == State::Trash) {
    state = State::Transition;
    Invoke("GoToNormalMode", 1.5f);
    // Only this button's selection is cleared; one that has moved elsewhere stays.
    if (selectable && engine::EventSystem::selected() == selectable) engine::EventSystem::SetSelected(nullptr);
    highlighted_ = false;
  } else {
    state = State::Transition;
    Invoke("GoToTrashMode", 1.5f);
    if (selectable) selectable->Select();
    highlighted_ = true;
  }
}

// Sets the mode instead of toggling it, and leaves highlighted_ alone, as there was no press.
void GalleryButtonsManager::ResetToTrashMode() {
  for (PictureManager* frame : Frames()) frame->TrashMode();
  state = State::Transition;
  Invoke("GoToTrashMode", 1.5f);
}

void GalleryButtonsManager::LateUpdate() {
  engine::Object* pressed = button.get();
  auto* trash = pressed ? pressed->GetComponent<engine::Button>() : nullptr;
  if (!trash || selectedSprite.empty()) return;
  // Highlighted while delete mode lasts, like a pressed-in switch, even when a frame is tapped.
  trash->normalSprite = highlighted_ ? selectedSprite : std::string();
}

void GalleryButtonsManager::GoToTrashMode() { state = State::Trash; }
void GalleryButtonsManager::GoToNormalMode() { state = State::Normal; }

void GallerySceneLoadingManager::Start() { Invoke("GoInTrashModeIfNeeded", 0.1f); }

void GallerySceneLoadingManager::GoInTrashModeIfNeeded() {
  if (!GameStorage::Instance().IsFull()) return;
  // The buttons manager has to sit on the same object as this component; without it nothing
  // happens here.
  if (auto* buttons = GetComponent<GalleryButtonsManager>()) buttons->ResetToTrashMode();
}

}  // namespace zoravel
