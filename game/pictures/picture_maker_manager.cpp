/*
 * Runs the buttons around the photo frame, while the ScreenshotPictureManager on the same object
 * takes, shows and saves the picture. Shoot and the two Enable...CancelButton calls each choose
 * the set of buttons for their case, and the press handlers then save, close, change scene or call
 * OnPlayClicked. Shoot switches background dragging off; a finished SavePicture, Cancel or a
 * refused permission switches it on again.
 */
#include "game/pictures/picture_maker_manager.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/services/permissions.h"
#include "game/app/global_vars.h"
#include "game/app/scene_list.h"
#include "game/app/scene_loader.h"
#include "game/common/sound_events.h"
#include "game/pictures/game_storage.h"
#include "game/pictures/picture_registry.h"

namespace zoravel {

// Invoke names EnableHomeButton, SavePicture and OnGrantButtonPress by these strings, so a renamed
// method needs both places changed.
ZV_COMPONENT(PictureMakerManager) {
  t.field("okButton", &PictureMakerManager::okButton);
  t.field("galleryButton", &PictureMakerManager::galleryButton);
  t.field("cancelButton", &PictureMakerManager::cancelButton);
  t.field("homeButton", &PictureMakerManager::homeButton);
  t.field("playButton", &PictureMakerManager::playButton);
  t.method("Shoot", &PictureMakerManager::Shoot);
  t.method("Hide", &PictureMakerManager::Hide);
  t.method("OkDidPress", &PictureMakerManager::OkDidPress);
  t.method("CancelDidPress", &PictureMakerManager::CancelDidPress);
  t.method("HomeDidPress", &PictureMakerManager::HomeDidPress);
  t.method("GalleryDidPress", &PictureMakerManager::GalleryDidPress);
  t.method("PlayDidPress", &PictureMakerManager::PlayDidPress);
  t.method("ShowParentalGate", &PictureMakerManager::ShowParentalGate);
  t.method("EnableHomeButton", &PictureMakerManager::EnableHomeButton);
  t.method("SavePicture", &PictureMakerManager::SavePicture);
  t.method("OnGrantButtonPress", &PictureMakerManager::OnGrantButtonPress);
}

void TakeLevelPicture() {
  engine::Object* o = engine::World::Get().Find("PictureMakerManager");
  auto* maker = o ? o->GetComponent<PictureMakerManager>() : nullptr;
  if (!maker) {
    engine::Log::Warn("no \"PictureMakerManager\" in this scene: no picture");
    return;
  }
  // The flag stays on the component between shots and Shoot passes it on, so it is set before the
  // call.
  maker->isFinale = false;
  maker->Shoot();
}

void PictureMakerManager::Start() {
  screenshotPictureManager = GetComponent<ScreenshotPictureManager>();
  // If the gate, its "Manager" child or the script is absent, the handle stays empty and
  // ShowParentalGate only logs a warning.
  if (engine::Object* gate = engine::World::Get().Instantiate("Parent Gate"))
    if (engine::Transform* manager = gate->transform().Find("Manager"))
      parentalGateScript = manager->object().GetComponent<ParentalGate>();
}

// An unbound button is skipped, so a scene can leave out the buttons it does not use.
void PictureMakerManager::SetShown(const engine::Handle<engine::Button>& b, bool shown) {
  if (engine::Button* button = b.get()) button->object().SetActive(shown);
}

void PictureMakerManager::Tap() { SoundEvents::FireEvent(SoundEvent::Tap, &object(), false); }

void PictureMakerManager::Shoot() {
  ScreenshotPictureManager* pictures = screenshotPictureManager.get();
  if (!pictures) return;
  SetShown(playButton, false);
  // Handed over before TakePicture, so the shot is taken with the right kind already set.
  pictures->isFinale = isFinale;
  GlobalVars::BackgroundDraggingEnable = false;
  pictures->TakePicture();
  SetShown(homeButton, false);
  SetShown(galleryButton, false);
  if (isFinale) {
    SetShown(okButton, false);
    SetShown(cancelButton, false);
    // Home and Gallery, hidden just above, return through this call for a finale; an ordinary shot
    // leaves them hidden.
    Invoke("EnableHomeButton", 0);
  } else {
    SetShown(okButton, true);
    SetShown(cancelButton, true);
    // Pictures still being written have their slots already: OK only while one is left for this one.
    if (engine::Button* ok = okButton.get()) ok->interactable = PictureRegistry::HasRoomFor(false);
  }
}

void PictureMakerManager::Show(std::shared_ptr<engine::Texture> picture) {
  if (ScreenshotPictureManager* p = screenshotPictureManager.get()) p->Show(std::move(picture));
}

void PictureMakerManager::Hide() {
  if (ScreenshotPictureManager* p = screenshotPictureManager.get()) p->Hide();
}

void PictureMakerManager::EnablePlayAndCancelButton() {
  SetShown(homeButton, false);
  SetShown(galleryButton, false);
  SetShown(okButton, false);
  SetShown(cancelButton, true);
  SetShown(playButton, true);
  // Undoes the greying that an earlier finale picture may have left on the same button.
  if (engine::Button* play = playButton.get()) play->interactable = true;
}

void PictureMakerManager::EnableCancelDisableButton() {
  // Must come first: it makes Play interactable, and the next line takes that back. In the other
  // order Play would stay enabled.
  EnablePlayAndCancelButton();
  if (engine::Button* play = playButton.get()) play->interactable = false;
}

void PictureMakerManager::EnableHomeButton() {
  SetShown(homeButton, true);
  SetShown(galleryButton, true);
}

void PictureMakerManager::OkDidPress() {
  Tap();
  SavePicture();
}

void PictureMakerManager::SavePicture() {
  if (ScreenshotPictureManager* p = screenshotPictureManager.get()) {
    // Stops only when there is something to save and no slot for it; with no picture or no
    // snapshot the frame closes as usual even if the gallery is full.
    if (p->currentPicture && p->shotSnapshot() && !PictureRegistry::HasRoomFor(false)) {
      // No slot is left for it: the picture stays in its frame, with OK off and Cancel to close it.
      if (engine::Button* ok = okButton.get()) ok->interactable = false;
      // Leaves before the last line, so background dragging stays off after a shot until Cancel is
      // pressed.
      return;
    }
    p->SaveCurrentPicture(false);
    p->Hide();
  }
  GlobalVars::BackgroundDraggingEnable = true;
}

void PictureMakerManager::CancelDidPress() {
  Tap();
  Hide();
  GlobalVars::BackgroundDraggingEnable = true;
}

void PictureMakerManager::HomeDidPress() {
  Tap();
  // Passes true where SavePicture passes false: Shoot offers this button for a finale. There is no
  // Hide, since the scene is changed next.
  if (ScreenshotPictureManager* p = screenshotPictureManager.get()) p->SaveCurrentPicture(true);
  SceneLoader::LoadScene(SceneList::mainMenu);
}

void PictureMakerManager::GalleryDidPress() {
  if (ScreenshotPictureManager* p = screenshotPictureManager.get()) p->SaveCurrentPicture(true);
  SceneLoader::LoadScene(SceneList::gallery);
  Tap();
}

void PictureMakerManager::PlayDidPress() {
  Tap();
  // Calling an empty std::function throws, and the gallery clears this one for finale pictures.
  if (OnPlayClicked) OnPlayClicked();
}

void PictureMakerManager::ShowParentalGate() {
  ParentalGate* gate = parentalGateScript.get();
  if (!gate) {
    engine::Log::Warn("no parental gate in this scene: the picture is not saved this way");
    return;
  }
  // The answer arrives later, perhaps after the scene has changed; the handle then yields null and
  // nothing is done.
  engine::Handle<PictureMakerManager> self(this);
  gate->Show([self](bool success) {
    if (PictureMakerManager* m = self.get()) m->HandlePermissionParentalGate(success);
  });
}

void PictureMakerManager::HandlePermissionParentalGate(bool success) {
  // Success leads on in steps: 0.5 s later the permission is requested, and 0.1 s after a grant
  // SavePicture runs. A failed gate does nothing, so the picture stays in its frame with its
  // buttons.
  if (success) Invoke("OnGrantButtonPress", 0.5f);
}

void PictureMakerManager::OnGrantButtonPress() {
  engine::Handle<PictureMakerManager> self(this);
  engine::Permissions::Request(STORAGE_PERMISSION, [self](bool granted) {
    PictureMakerManager* m = self.get();
    if (!m) return;
    if (granted) {
      m->Invoke("SavePicture", 0.1f);
    } else {
      // A refusal closes the frame without saving and ends like Cancel, with dragging on again.
      m->Hide();
      GlobalVars::BackgroundDraggingEnable = true;
    }
  });
}

}  // namespace zoravel
