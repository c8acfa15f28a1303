/*
 * Decides what a tap on a gallery frame does: delete the picture, open it large, or nothing.
 * Everything is looked up through the slot key made from frameNumber, which Start copies from the
 * PictureManager on the same object. The large view belongs to the scene's PictureMakerManager;
 * for an ordinary picture it is given a callback, and its Play button comes back through that to
 * GotoSavedLevel.
 */
#include "game/pictures/picture_in_gallery_manager.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/storage/data_folder.h"
#include "game/common/sound_events.h"
#include "game/pictures/game_storage.h"
#include "game/pictures/picture_maker_manager.h"
#include "game/pictures/picture_manager.h"
#include "game/pictures/storage_keys.h"

namespace zoravel {

ZV_COMPONENT(PictureInGalleryManager) {
  t.method("ShowBigPicture", &PictureInGalleryManager::ShowBigPicture);
  t.method("GotoSavedLevel", &PictureInGalleryManager::GotoSavedLevel);
  t.method("DeletePicture", &PictureInGalleryManager::DeletePicture);
}

void PictureInGalleryManager::Start() {
  if (auto* frame = GetComponent<PictureManager>()) frameNumber = frame->frameNumber;
  savedLevelsManager = GetComponent<SavedLevelsManager>();
}

std::shared_ptr<engine::Texture> PictureInGalleryManager::LoadImage(const std::string& filePath) {
  if (auto texture = PictureManager::LoadImage(filePath)) return texture;
  engine::Log::Warn("gallery picture ", filePath.empty() ? "(none)" : filePath, " is missing or broken: placeholder shown");
  return engine::SpriteCache::Get(kPlaceholderPicture, 512);
}

std::shared_ptr<engine::Texture> PictureInGalleryManager::LoadImageForThisFrame() {
  auto path = GameStorage::Instance().getAPicture(StorageKeys::keyForNumber(frameNumber));
  // A slot without a path becomes the empty string, which PictureManager::LoadImage turns down, so
  // the caller gets the placeholder.
  return LoadImage(path.value_or(""));
}

void PictureInGalleryManager::ShowBigPicture() {
  auto* frame = GetComponent<PictureManager>();
  // Checked before the saved scene is looked up, so a picture without one can still be deleted.
  if (frame && frame->state == PictureManager::State::Trash) {
    DeletePicture();
    return;
  }
  SavedLevelsManager* saved = savedLevelsManager.get();
  if (!saved) return;
  auto meta = saved->MetaSituation(frameNumber);
  if (!meta) return;  // an empty slot, or one without a saved scene
  SoundEvents::FireEvent(SoundEvent::Tap, &object(), false);
  auto makers = engine::World::Get().FindObjectsOfType<PictureMakerManager>();
  if (makers.empty()) {
    engine::Log::Warn("no picture maker in the gallery: the picture cannot be shown large");
    return;
  }
  PictureMakerManager* maker = makers.front();
  // A finale picture shows Play greyed out. The callback is cleared too, because the maker may
  // still hold the one of a picture opened earlier.
  if (meta->isFinale) {
    maker->EnableCancelDisableButton();
    maker->OnPlayClicked = nullptr;
  } else {
    maker->EnablePlayAndCancelButton();
    // The maker keeps the callback after this call returns; the handle lets it find out that this
    // frame is gone instead of using a dangling pointer.
    engine::Handle<PictureInGalleryManager> self(this);
    maker->OnPlayClicked = [self] {
      if (PictureInGalleryManager* m = self.get()) m->GotoSavedLevel();
    };
  }
  maker->Show(LoadImageForThisFrame());
}

void PictureInGalleryManager::GotoSavedLevel() {
  // Play is pressed some time after the view was opened, so the slot is asked again.
  if (!GameStorage::Instance().thereIsAPicture(StorageKeys::keyForNumber(frameNumber))) return;
  if (SavedLevelsManager* saved = savedLevelsManager.get()) saved->GoToSavedScene(frameNumber);
}

void PictureInGalleryManager::DeletePicture() {
  // Takes the frame out of delete mode, blackens the thumbnail and forgets its path before the
  // files go.
  if (auto* frame = GetComponent<PictureManager>()) frame->ResetToNormal();
  const std::string key = StorageKeys::keyForNumber(frameNumber);
  auto& storage = GameStorage::Instance();
  // The stored paths are checked to lie inside the data folder; the data folder deletes files only.
  if (auto picture = storage.getAPicture(key); picture && engine::DataFolder::Exists(*picture))
    engine::DataFolder::DeleteFile(*picture);
  // The slot is emptied even when its file was already gone. This must come after the path was
  // read, as the path tells which file to delete.
  storage.savePicture(key, std::nullopt);
  if (auto state = storage.gameStatePathAtKey(key); state && engine::DataFolder::Exists(*state))
    engine::DataFolder::DeleteFile(*state);
  storage.saveGameState(key, std::nullopt);
}

}  // namespace zoravel
