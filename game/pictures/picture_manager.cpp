/*
 * Shows the picture of one gallery slot as a small texture and animates the frame's delete mode.
 * The slot key leads to a file path in GameStorage; the decoded texture goes to both the tablet
 * and the phone image, of which Start enables one. Update watches the registry's fill count and
 * reloads when this slot's path has changed. TrashMode and NormalMode switch the state, and each
 * cancels the delayed step the other may have left pending.
 */
#include "game/pictures/picture_manager.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/image/codecs.h"
#include "engine/image/downscale.h"
#include "engine/render/sprite_renderer.h"
#include "engine/storage/data_folder.h"
#include "game/app/device.h"
#include "game/pictures/game_storage.h"
#include "game/pictures/picture_registry.h"
#include "game/pictures/storage_keys.h"

namespace zoravel {

ZV_COMPONENT(PictureManager) {
  t.field("frameNumber", &PictureManager::frameNumber);
  t.field("iPhoneXImage", &PictureManager::iPhoneXImage);
  t.field("iPadImage", &PictureManager::iPadImage);
  t.method("LoadImageIfPresent", &PictureManager::LoadImageIfPresent);
  t.method("TrashMode", &PictureManager::TrashMode);
  t.method("NormalMode", &PictureManager::NormalMode);
  t.method("ResetToNormal", &PictureManager::ResetToNormal);
  t.method("StartShaking", &PictureManager::StartShaking);
  t.method("ResetCross", &PictureManager::ResetCross);
}

std::string PictureManager::key() const { return StorageKeys::keyForNumber(frameNumber); }

void PictureManager::Start() {
  if (engine::Transform* c = transform().Find("MediumFrame/cross")) {
    cross = &c->object();
    SetCrossShown(false);
    // Read before any tween touches the cross: TrashMode grows it to this size and ResetCross
    // returns it there.
    originalScale = c->localScale();
  } else {
    engine::Log::Warn("gallery frame ", object().name, " has no \"MediumFrame/cross\": no delete mark");
  }
  LoadImageIfPresent();
  const bool tablet = Device::IsTablet();
  if (engine::Image* pad = iPadImage.get()) pad->SetEnabled(tablet);
  if (engine::Image* phone = iPhoneXImage.get()) phone->SetEnabled(!tablet);
}

void PictureManager::SetCrossShown(bool shown) {
  engine::Object* c = cross.get();
  if (!c) return;
  // The mark is a sprite in a world-space frame, or an image when the frame is part of a canvas.
  if (auto* sprite = c->GetComponent<engine::SpriteRenderer>()) sprite->SetEnabled(shown);
  if (auto* image = c->GetComponent<engine::Image>()) image->SetEnabled(shown);
}

void PictureManager::SetImagesBrightness(float b) {
  // Alpha stays 1, so brightness 0 gives a black picture area, not a transparent one.
  const engine::Color tint{b, b, b, 1};
  if (engine::Image* pad = iPadImage.get()) pad->color = tint;
  if (engine::Image* phone = iPhoneXImage.get()) phone->color = tint;
}

std::shared_ptr<engine::Texture> PictureManager::LoadImage(const std::string& filePath) {
  return LoadImage(filePath, 0, 0);
}

std::shared_ptr<engine::Texture> PictureManager::LoadImage(const std::string& filePath, int maxWidth, int maxHeight) {
  if (filePath.empty() || !engine::DataFolder::Exists(filePath)) return nullptr;
  auto bytes = engine::DataFolder::ReadFile(filePath);
  if (!bytes) return nullptr;
  auto image = engine::DecodeImage(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
  if (!image) {
    engine::Log::Warn("gallery picture ", filePath, " cannot be decoded");
    return nullptr;
  }
  // Both limits must be above 0 to shrink; the one-argument overload passes 0, 0 and so gets the
  // full size.
  if (maxWidth > 0 && maxHeight > 0) return engine::Texture::FromImage(engine::DownscaleToFit(*image, maxWidth, maxHeight));
  return engine::Texture::FromImage(std::move(*image));
}

void PictureManager::Update() {
  // Storage is asked only after the count has moved, which keeps the frames where nothing happened
  // cheap.
  if (PictureRegistry::slotsFilled() == seenFills_) return;
  seenFills_ = PictureRegistry::slotsFilled();
  // Another slot filled, or this one with the picture it shows already: nothing to load.
  auto path = GameStorage::Instance().getAPicture(key());
  if (path && *path != shownPicture_) LoadImageIfPresent();
}

void PictureManager::LoadImageIfPresent() {
  // Taken before the path is read, so a slot filled during the load still changes the count and
  // Update looks again.
  seenFills_ = PictureRegistry::slotsFilled();
  float brightness = 0;
  auto& storage = GameStorage::Instance();
  if (storage.thereIsAPicture(key())) {
    auto path = storage.getAPicture(key());
    engine::Log::Info("Loading picture from ", path.value_or(""));
    // Remembered before decoding: a broken file is then not tried again each time some other slot
    // fills.
    shownPicture_ = path.value_or("");
    auto texture = path ? LoadImage(*path, kThumbnailWidth, kThumbnailHeight) : nullptr;
    if (!texture) return;  // the frame keeps its designed look
    // Each image holds the one texture; a previous thumbnail is released with it.
    if (engine::Image* pad = iPadImage.get()) pad->SetTexture(texture);
    if (engine::Image* phone = iPhoneXImage.get()) phone->SetTexture(texture);
    brightness = 1;
  }
  // An empty slot arrives here with brightness 0 and is blackened; a loaded picture arrives with 1
  // and shows its own colours.
  SetImagesBrightness(brightness);
}

void PictureManager::TrashMode() {
  if (state == State::Trash) return;
  if (!GameStorage::Instance().thereIsAPicture(key())) return;  // an empty frame stays Normal
  CancelInvoke("ResetCross");  // a cross still shrinking from the last switch grows again
  if (engine::Object* c = cross.get()) {
    SetCrossShown(true);
    engine::Tween::Kill(c);
    // Starts at a thousandth of the designed size, so a cross designed at scale 1.2 grows from
    // 0.0012 to 1.2 in half a second. The old tween is killed first, or it would go on shrinking
    // the cross.
    c->transform().SetLocalScale({0.001f * originalScale.x, 0.001f * originalScale.y, 0});
    engine::Tween::Scale(c, originalScale, 0.5f);
  }
  // The wobble starts 0.4 s in, just before the 0.5 s growth ends. StartShaking checks the state
  // again by then.
  Invoke("StartShaking", 0.4f);
  state = State::Trash;
}

void PictureManager::StartShaking() {
  // A frame that left delete mode before its wobble began (deleted at once) stays still.
  if (state != State::Trash) return;
  // A wobble already held is kept, so a second call does not stack another on the same object.
  if (shakingTween) return;
  shakingTween = engine::Tween::ShakeRotation(&object(), 3600, 15, 5, 10, true);
}

void PictureManager::NormalMode() {
  if (state == State::Normal) return;
  if (engine::Object* c = cross.get()) {
    engine::Tween::Kill(c);
    engine::Tween::Scale(c, 0.001f, 0.5f);
    // The shrink takes 0.5 s, so at 0.8 s the cross is already tiny when it is hidden and given
    // back its full size.
    Invoke("ResetCross", 0.8f);
  }
  CancelInvoke("StartShaking");
  if (shakingTween) shakingTween.Complete();
  // Emptying the tween lets StartShaking pass its check the next time delete mode is entered.
  shakingTween = engine::Tween();
  state = State::Normal;
}

void PictureManager::ResetCross() {
  engine::Object* c = cross.get();
  if (!c) return;
  SetCrossShown(false);
  c->transform().SetLocalScale(originalScale);
}

void PictureManager::ResetToNormal() {
  if (state != State::Normal) NormalMode();
  SetImagesBrightness(0);
  // With no path remembered, the next picture stored in this slot counts as new to Update, even
  // under the same file name.
  shownPicture_.clear();
}

}  // namespace zoravel
